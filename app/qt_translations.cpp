/*
 * Switches the default locale first and loads the translation afterwards, so a null result still
 * leaves Russian dates and sizes in force.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* InstallQtRussian(QCoreApplication& application)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* translator = new QTranslator(&application);
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleted here, since its parent would otherwise keep it until the application ends.
        delete translator;
        return nullptr;
    }
    return translator;
}
