// Qt's own dialogs speak Russian once the program's start-up has installed Qt's translations and locale.
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Qt's translations and locale for one test, as they were again afterwards.
class QtTranslations : public ::testing::Test {
protected:
    void SetUp() override
    {
        translator = InstallQtRussian(*QCoreApplication::instance());
        ASSERT_NE(translator, nullptr) << "Qt's Russian translations are not installed";
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        QLocale::setDefault(previousLocale);
    }

    QLocale previousLocale;
    QTranslator* translator = nullptr;
};

} // namespace

TEST_F(QtTranslations, TheOpenDialogAndTheStandardButtonsAreRussian)
{
    // As the main window opens it where the desktop has no dialog of its own.
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("Подготовленные отчеты (*.frp);;Все файлы (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    auto* fileNameLabel = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileNameLabel, nullptr);
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    const std::pair<QString, const char*> texts[] = {
        {dialog.windowTitle(), "Открыть"},
        {buttons->button(QDialogButtonBox::Open)->text(), "&Открыть"},
        {buttons->button(QDialogButtonBox::Cancel)->text(), "Отмена"},
        {fileNameLabel->text(), "&Имя файла:"},
        {box.button(QMessageBox::Yes)->text(), "&Да"},
        {box.button(QMessageBox::No)->text(), "&Нет"},
        // The dates of the file list.
        {QLocale().standaloneMonthName(12), "декабрь"},
    };
    for (const auto& [shown, expected] : texts)
        EXPECT_EQ(shown.toStdString(), expected);
}
