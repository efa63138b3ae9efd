// The password dialog offscreen: its controls and texts, the masked edit, the results of OK, Cancel,
// Esc and closing, and the viewer's prompt that a protected template read from a file goes through.
#include "start/start.h"
#include "viewer/password_dialog.h"

#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/report.h"
#include "tests/viewer/named_part.h"
#include "viewer/viewer_services.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using preview_fixture::Named;

// Runs act on the modal dialog as soon as it is up.
void OnModalDialog(std::function<void(TfrPasswForm&)> act)
{
    // The delay of 0 queues the call until an event loop runs, and that is the loop of the modal
    // dialog, so this has to be called before the dialog is opened. act is moved into the lambda
    // because it must outlive this function.
    QTimer::singleShot(0, [act = std::move(act)] {
        // The cast gives null for no modal window or one of another type; the ASSERT then leaves
        // the lambda before act is run.
        auto* dialog = qobject_cast<TfrPasswForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// As typed; the test's key clicks know only Latin letters.
void TypeAndPress(TfrPasswForm& dialog, const QString& text, QPushButton* button)
{
    Named<QLineEdit>(&dialog, "E1")->insert(text);
    button->click();
}

} // namespace

TEST(PasswordDialog, ControlsAndTexts)
{
    TfrGlobals engine;
    TfrPasswForm dialog;
    EXPECT_EQ(dialog.size(), QSize(249, 96));
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Пароль"));
    EXPECT_EQ(Named<QLabel>(&dialog, "L1")->geometry(), QRect(4, 12, 241, 13));
    EXPECT_EQ(Named<QLabel>(&dialog, "L1")->text(), QString::fromUtf8("Введите пароль для открытия отчета"));
    EXPECT_EQ(Named<QLabel>(&dialog, "L2")->text(), QString::fromUtf8("Повторите пароль для проверки"));
    EXPECT_TRUE(Named<QLabel>(&dialog, "L2")->isHidden());
    EXPECT_EQ(Named<QLineEdit>(&dialog, "E1")->pos(), QPoint(4, 32));
    EXPECT_EQ(Named<QLineEdit>(&dialog, "E1")->width(), 241);
    EXPECT_EQ(Named<QPushButton>(&dialog, "OK")->geometry(), QRect(100, 68, 69, 21));
    EXPECT_EQ(Named<QPushButton>(&dialog, "OK")->text(), QString::fromUtf8("ОК"));
    EXPECT_TRUE(Named<QPushButton>(&dialog, "OK")->isDefault());
    EXPECT_EQ(Named<QPushButton>(&dialog, "Cancel")->geometry(), QRect(176, 68, 69, 21));
    EXPECT_EQ(Named<QPushButton>(&dialog, "Cancel")->text(), QString::fromUtf8("Отмена"));
}

TEST(PasswordDialog, MaskedEntryAndResults)
{
    TfrGlobals engine;
    const struct {
        const char* what;
        std::function<void(TfrPasswForm&)> act;
        int result;
    } cases[] = {
        {"OK",
         [](TfrPasswForm& d) {
             EXPECT_EQ(d.focusWidget(), Named<QLineEdit>(&d, "E1")) << "the focus starts in the edit";
             QTest::keyClicks(Named<QLineEdit>(&d, "E1"), QStringLiteral("ab1"));
             EXPECT_EQ(Named<QLineEdit>(&d, "E1")->displayText(), QStringLiteral("***"));
             QTest::keyClick(Named<QLineEdit>(&d, "E1"), Qt::Key_Return);
         },
         TfrPasswForm::kOkResult},
        {"Cancel", [](TfrPasswForm& d) { Named<QPushButton>(&d, "Cancel")->click(); }, TfrPasswForm::kCancelResult},
        {"Esc", [](TfrPasswForm& d) { QTest::keyClick(Named<QLineEdit>(&d, "E1"), Qt::Key_Escape); },
         TfrPasswForm::kCancelResult},
        {"closing", [](TfrPasswForm& d) { d.close(); }, TfrPasswForm::kCancelResult},
    };
    for (const auto& c : cases) {
        TfrPasswForm dialog;
        OnModalDialog(c.act);
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
    }
}

TEST(PasswordDialog, AProtectedTemplateFromAFileIsKeptOnlyWithItsPassword)
{
    StartedEngine engine({.ViewerServices = true, .BuildingEngine = false, .Barcode = false});
    std::vector<std::string> boxes;
    engine.ErrorBoxHandler = [&boxes](const std::string& text, const std::string&) { boxes.push_back(text); };

    TfrReport written;
    written.DesignPages->Add().Name = "Secret";
    written.ReportPassword = ToProgramText(QString::fromUtf8("Пароль1"));
    written.PasswordProtected = 1;
    MemoryStream bytes;
    written.SaveToStream(bytes);
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("protected.frf")).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data().data()), static_cast<std::streamsize>(bytes.Size()));

    const struct {
        const char* typed;
        bool cancel;
        bool kept;
    } cases[] = {
        {"Пароль1", false, true},
        {"пароль1", false, false}, // letter case counts
        {"Пароль1", true, false},
        {"Пароль1中", false, false}, // a character the code page lacks matches nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        OnModalDialog([&c](TfrPasswForm& d) {
            TypeAndPress(d, QString::fromUtf8(c.typed), Named<QPushButton>(&d, c.cancel ? "Cancel" : "OK"));
        });
        TfrReport report;
        FileStream file(path, FileStream::Mode::Read);
        EXPECT_EQ(report.LoadFromStream(file), c.kept);
        ASSERT_EQ(report.DesignPages->Count(), 1u);
        EXPECT_EQ(report.DesignPages->Page(0).Name, c.kept ? "Secret" : "");
    }
    EXPECT_TRUE(boxes.empty());
}
