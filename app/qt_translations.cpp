#include "app/qt_translations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <optional>

namespace {

// An environment variable's value, or none, put back as it was when this goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            value_ = qgetenv(name);
    }
    ~SavedVariable()
    {
        if (value_)
            qputenv(name_, *value_);
        else
            qunsetenv(name_);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> value_;
};

// Qt's translations with the texts of its file dialog that they lack.
class QtRussian : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0 && qstrcmp(sourceText, "Folder") == 0)
            text = QStringLiteral("Папка");
        return text;
    }
};

} // namespace

void PrepareRussianSystemLocale()
{
    // LC_ALL outranks every other variable Qt looks at, save LANGUAGE, which would name the
    // language of the units ("bytes") when set.
    const SavedVariable all("LC_ALL");
    const SavedVariable language("LANGUAGE");
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qunsetenv("LANGUAGE");
    QLocale::system();
}

QTranslator* InstallQtRussian(QCoreApplication& application)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* translator = new QtRussian(&application);
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}
