// The main window: loading through the button with the open dialog answered here, the status texts,
// a second file replacing the first, damaged and empty files, printing with nothing loaded, and the
// About window.
#include "app/main_window.h"

#include "app/about_box.h"
#include "platform/codepage.h"
#include "platform/printer_recording.h"
#include "report/engine.h"
#include "report/report.h"
#include "start/start.h"
#include "tests/viewer/preview_fixture.h"
#include "viewer/pbox.h"
#include "viewer/preview.h"
#include "viewer/viewer_services.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using preview_fixture::PreparedFile;

class MainWindowTest : public ::testing::Test {
protected:
    // printers: the platform's printers; none gives the virtual printer alone.
    explicit MainWindowTest(std::unique_ptr<PrinterSystem> printers = nullptr, bool viewerServices = false)
        : engine({.Printers = std::move(printers), .ViewerServices = viewerServices, .BuildingEngine = false,
                  .Barcode = false})
    {
        CaptureErrors();
        form.RunOpenDialog1 = [this](QWidget*, const QString& filter) {
            offeredFilter = filter;
            return answer;
        };
        form.show();
    }
    // The error boxes of the window and of the runtime land in errors.
    void CaptureErrors()
    {
        engine.ErrorBoxHandler = [this](const std::string& text, const std::string&) {
            errors.push_back(FromProgramText(text));
            statusDuringError = form.StatusPanel0->text();
        };
    }

    // Presses "Загрузить" with the dialog answering path.
    void Load(const QString& path)
    {
        answer = path;
        QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    }

    TfrPreviewForm& Hosted() { return *form.frPreview1->HostedForm; }
    QString Status() const { return form.StatusPanel0->text(); }

    StartedEngine engine;
    QTemporaryDir dir;
    TForm1 form{engine};
    QString answer;
    QString offeredFilter;
    std::vector<QString> errors;
    QString statusDuringError;
};

// As the program starts: one installed printer, which records what it is sent, and the viewer's
// dialogs.
class MainWindowWithPrinter : public MainWindowTest {
protected:
    MainWindowWithPrinter() : MainWindowTest(OnePrinter(), true) {}

    // Static because its result is an argument of the base constructor, when no fixture object
    // exists yet.
    static std::unique_ptr<PrinterSystem> OnePrinter()
    {
        RecordingPrinterSetup setup;
        // Paper sizes are in tenths of a millimetre: A4 is 210 x 297 mm.
        setup.Papers = {{9, "A4", 2100, 2970}};
        std::vector<std::unique_ptr<PrinterDevice>> devices;
        devices.push_back(std::make_unique<RecordingPrinterDevice>(setup));
        return std::make_unique<PrinterSystem>(std::move(devices), 0);
    }
    RecordingPrinterDevice& Device()
    {
        // The cast is not checked at run time; it holds because OnePrinter supplies no other kind
        // of device.
        return static_cast<RecordingPrinterDevice&>(engine.ReportPrinter->PlatformPrinter->Current());
    }
};

TEST_F(MainWindowTest, WindowsHaveTheirCaptionsAndLayout)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Просмотр и печать подготовленных отчетов"));
    EXPECT_EQ(form.frPreview1->Caption, QStringLiteral("Пусто"));
    EXPECT_EQ(form.frPreview1->ScrollBars(), ssBoth);
    EXPECT_FALSE(form.frPreview1->ShowToolbar());
    EXPECT_EQ(form.StatusBar1->parentWidget(), form.frPreview1);
    EXPECT_EQ(form.Panel1->height(), 49);
    // The preview begins right where the panel of height 49 ends.
    EXPECT_EQ(form.frPreview1->y(), 49);
    const struct {
        QPushButton* button;
        QRect bounds;
        const char* caption;
        bool glyph;
    } buttons[] = {
        {form.SpeedButton1, QRect(8, 0, 105, 41), "Загрузить", true},
        {form.SpeedButton2, QRect(120, 0, 97, 41), "Печать", true},
        {form.SpeedButton3, QRect(224, 0, 97, 41), "О программе", false},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), b.bounds) << b.caption;
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(!b.button->icon().isNull(), b.glyph) << b.caption;
    }
    EXPECT_EQ(form.frReport1->Preview(), static_cast<TfrPreviewPane*>(form.frPreview1));
    EXPECT_FALSE(form.frReport1->RebuildPrinter);
    EXPECT_EQ(form.frReport1->PreviewButtons & preview_button::pbPageSetup, 0u);

    TAboutBoxForm about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(about.minimumSize(), QSize(338, 146));
    EXPECT_EQ(about.ProductName->text(), QStringLiteral("Talwick"));
    EXPECT_EQ(about.Version->text(), QStringLiteral("Версия : 1.0.0"));
    EXPECT_TRUE(about.OKButton->isDefault());
}

TEST_F(MainWindowTest, LoadingAFileShowsItsPagesAndThePathInTheStatusBar)
{
    const QString path = preview_fixture::WriteFile(dir, "two pages.frp", PreparedFile({{2100, 2970}, {2100, 2970}}));
    Load(path);
    EXPECT_EQ(offeredFilter, QStringLiteral("Подготовленные отчеты (*.frp);;Все файлы (*)"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(Status(), QStringLiteral("Загружен файл: ") + path);
    ASSERT_TRUE(Hosted().HasPages());
    EXPECT_EQ(Hosted().Pages->Count(), 2);
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QStringLiteral("Стр. 1/2"));
    EXPECT_TRUE(Hosted().PageArea()->isVisible());
    EXPECT_EQ(form.frReport1->PreparedPages->Count(), 0);

    const QString other = preview_fixture::WriteFile(dir, "one.frp", PreparedFile({{1000, 1000}}));
    Load(other);
    EXPECT_EQ(Status(), QStringLiteral("Загружен файл: ") + other);
    EXPECT_EQ(Hosted().Pages->Count(), 1);
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QStringLiteral("Стр. 1/1"));
}

TEST_F(MainWindowTest, CancellingTheDialogChangesNothing)
{
    // A marker text, so that even rewriting the usual status would be noticed.
    form.StatusPanel0->setText(QStringLiteral("before"));
    // A null path is what the dialog answers when it is cancelled.
    Load(QString());
    EXPECT_EQ(Status(), QStringLiteral("before"));
    EXPECT_FALSE(Hosted().HasPages());
}

TEST_F(MainWindowTest, AFileThatCannotBeReadLeavesTheWindowAsItWasWithTheErrorShown)
{
    const QString good = preview_fixture::WriteFile(dir, "good.frp", PreparedFile({{2100, 2970}, {2100, 2970}}));
    std::vector<std::uint8_t> damaged = PreparedFile({{2100, 2970}, {2100, 2970}, {2100, 2970}});
    damaged.resize(damaged.size() - 20);
    const QString damagedPath = preview_fixture::WriteFile(dir, "damaged.frp", damaged);
    const QString missingPath = dir.filePath("missing.frp");
    const struct {
        const char* name;
        QString path;
        QString told;
    } failures[] = {
        {"damaged", damagedPath,
         QStringLiteral("Файл %1 не является подготовленным отчетом или повреждён").arg(QDir::toNativeSeparators(damagedPath))},
        {"missing", missingPath, QStringLiteral("Не удалось открыть файл %1").arg(QDir::toNativeSeparators(missingPath))},
    };
    Load(good);
    TfrEMFPages* shown = Hosted().Pages.get();
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        errors.clear();
        Load(f.path);
        ASSERT_EQ(errors.size(), 1u);
        // What went wrong with which file, then the technical detail.
        const QStringList lines = errors[0].split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << errors[0].toStdString();
        EXPECT_EQ(lines[0], f.told);
        EXPECT_FALSE(lines[1].isEmpty());
        EXPECT_EQ(statusDuringError, QStringLiteral("Загрузка..."));
        EXPECT_EQ(Status(), QStringLiteral("Загружен файл: ") + good);
        EXPECT_EQ(Hosted().Pages.get(), shown);
        EXPECT_EQ(Hosted().PageNumberLabel()->text(), QStringLiteral("Стр. 1/2"));
        EXPECT_EQ(form.frReport1->PreparedPages->Count(), 0) << "no page of the failed file stays";
    }
}

TEST_F(MainWindowTest, AFileWithoutPagesEmptiesThePane)
{
    Load(preview_fixture::WriteFile(dir, "good.frp", PreparedFile({{2100, 2970}})));
    const QString empty = preview_fixture::WriteFile(dir, "empty.frp", PreparedFile({}));
    Load(empty);
    EXPECT_EQ(Status(), QStringLiteral("Загружен файл: ") + empty);
    EXPECT_FALSE(Hosted().HasPages());
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QString());
}

TEST_F(MainWindowWithPrinter, PrintingBeforeAnyFileDoesNothing)
{
    // Any dialog that would open is noted and closed, so that a fault cannot hang the test.
    std::vector<QString> dialogs;
    // A modal dialog runs its own event loop inside the click, and the timer keeps firing there,
    // so it can close the dialog and let the click return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs.push_back(modal->windowTitle());
            modal->close();
        }
    });
    closer.start(10);
    ASSERT_GT(engine.ReportPrinter->PlatformPrinter->PrinterCount(), 0) << "past the no-printer check";
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(Hosted().HasPages());
    EXPECT_TRUE(Device().Log.empty()) << "no job was started";

    // With a file shown, the same press asks how to print.
    Load(preview_fixture::WriteFile(dir, "one.frp", PreparedFile({{2100, 2970}})));
    // The timer is still running and closes this dialog too. One recorded title proves that a
    // single dialog opened.
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("Печать")});
    EXPECT_TRUE(errors.empty());
}

TEST_F(MainWindowTest, TheAboutWindowClosesWithOkByButtonOrEnterAndShowsAgain)
{
    std::vector<int> results;
    // The first way presses the OK button itself; the second sends Enter to the dialog and relies
    // on OK being its default button.
    const std::function<void(QDialog&)> closers[] = {
        [](QDialog& about) { QTest::mouseClick(static_cast<TAboutBoxForm&>(about).OKButton, Qt::LeftButton); },
        [](QDialog& about) { QTest::keyClick(&about, Qt::Key_Return); },
    };
    for (const auto& close : closers) {
        form.RunAboutBox = [&](QDialog& about) {
            // Queued before exec, which blocks: the zero timer fires only once the dialog's own
            // event loop runs. The references it captures stay valid because exec returns within
            // this call.
            QTimer::singleShot(0, &about, [&] { close(about); });
            const int result = about.exec();
            results.push_back(result);
            return result;
        };
        QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    }
    // Two results also show that the window could be opened again after it was closed.
    EXPECT_EQ(results, (std::vector<int>{QDialog::Accepted, QDialog::Accepted}));
}

} // namespace
