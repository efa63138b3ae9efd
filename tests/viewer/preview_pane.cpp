// The preview pane: it takes a report's pages into a borrowed page area, replaces them with the next
// report's, takes over the holding window's wheel, and hands its pages over for printing.
#include "viewer/preview.h"

#include "platform/color.h"
#include "platform/printer_recording.h"
#include "report/engine.h"
#include "tests/viewer/preview_fixture.h"
#include "tests/viewer/scripted_viewer.h"
#include "viewer/pbox.h"
#include "viewer/toolbar.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using preview_fixture::Named;
using preview_fixture::PreparedFile;
using preview_fixture::ToolButton;
using preview_fixture::ZoomItem;

// Gives the engine one device that records jobs, with a single paper of 2100 by 2970, A4 in tenths
// of a millimetre. The system takes over the vector and the device in it.
std::unique_ptr<PrinterSystem> OnePrinter()
{
    RecordingPrinterSetup setup;
    setup.Papers = {{9, "A4", 2100, 2970}};
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::make_unique<RecordingPrinterDevice>(setup));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

// A window holding a pane below a label, as the main window holds its pane below the buttons.
class PreviewPaneTest : public ::testing::Test {
protected:
    explicit PreviewPaneTest(std::unique_ptr<PrinterSystem> printers = nullptr)
        : engine(std::move(printers)), viewer(InstallScriptedViewer(engine))
    {
        engine.ViewerServices->SharedView = {1.0, pvFixed};
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(QStringLiteral("above"), &window);
        column->addWidget(label);
        pane = new TfrPreview(&window);
        column->addWidget(pane, 1);
        window.resize(500, 400);
        window.show();
    }

    // A report with pages of the given sizes in report units.
    void Fill(TfrReport& report, const std::vector<QSize>& sizes)
    {
        // Pages are first loaded as A4, one for each entry in sizes, and then resized, so the
        // count is settled before SetPageSizes runs.
        preview_fixture::Load(*report.PreparedPages, PreparedFile(std::vector<QSize>(sizes.size(), QSize(2100, 2970))));
        preview_fixture::SetPageSizes(*report.PreparedPages, sizes);
    }

    // Needs a living pane: a test that deletes it must not call this afterwards.
    TfrPreviewForm& Hosted() { return *pane->HostedForm; }

    TfrGlobals engine;
    ScriptedViewer& viewer;
    // Members die in reverse order, so the window and its pane go before the two reports, and the
    // engine outlives them all. Moving these declarations changes which side is freed first.
    TfrReport first;
    TfrReport second;
    QWidget window;
    QLabel* label = nullptr;
    TfrPreview* pane = nullptr;
};

TEST_F(PreviewPaneTest, AttachingTakesThePagesIntoThePageAreaAndFiresPageChanged)
{
    std::vector<int> changes;
    pane->OnPageChanged = [&](TfrPreview* sender, int pageNo) {
        EXPECT_EQ(sender, pane);
        changes.push_back(pageNo);
    };
    Fill(first, std::vector<QSize>(2, QSize(300, 400)));
    const TfrEMFPages* pages = first.PreparedPages.get();
    pane->AttachReport(&first);

    EXPECT_EQ(Hosted().Pages.get(), pages);
    EXPECT_EQ(first.PreparedPages->Count(), 0) << "the report keeps an empty list";
    EXPECT_EQ(Hosted().PageArea()->parentWidget(), pane);
    EXPECT_TRUE(Hosted().PageArea()->isVisible());
    EXPECT_FALSE(Hosted().isVisible());
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QStringLiteral("Стр. 1/2"));
    EXPECT_EQ(pane->CurrentPage(), 1);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), 1);

    // The pane's inner size less the right and bottom strips.
    EXPECT_EQ(Hosted().PageCanvas()->size(), pane->contentsRect().size() - QSize(16, 18));
    EXPECT_EQ(Hosted().VerticalScrollBar()->maximum(), 820 - Hosted().PageCanvas()->height() + 10);

    pane->ReturnPages();
    EXPECT_EQ(first.PreparedPages.get(), pages);
    EXPECT_EQ(Hosted().Pages, nullptr);
}

TEST_F(PreviewPaneTest, ASecondReportReplacesTheFirst)
{
    Fill(first, std::vector<QSize>(3, QSize(300, 400)));
    pane->AttachReport(&first);
    Hosted().PgDownClick();
    ASSERT_EQ(pane->CurrentPage(), 2);

    Fill(second, {QSize(200, 200)});
    const TfrEMFPages* pages = second.PreparedPages.get();
    pane->AttachReport(&second);
    EXPECT_EQ(Hosted().Pages.get(), pages);
    EXPECT_EQ(Hosted().Report, &second);
    EXPECT_EQ(pane->CurrentPage(), 1);
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QStringLiteral("Стр. 1/1"));
    EXPECT_EQ(first.PreparedPages->Count(), 0);
}

TEST_F(PreviewPaneTest, AnEmptyReportEmptiesThePane)
{
    Fill(first, std::vector<QSize>(3, QSize(300, 400)));
    pane->AttachReport(&first);
    pane->AttachReport(&second);
    EXPECT_FALSE(Hosted().HasPages());
    EXPECT_EQ(Hosted().PageNumberLabel()->text(), QString());
    EXPECT_FALSE(Hosted().VerticalScrollBar()->isEnabled());
    const QImage image = Hosted().PageCanvas()->grab().toImage();
    EXPECT_EQ(image.pixel(20, 20), ToQColor(clBtnFace).rgb());
}

TEST_F(PreviewPaneTest, ScrollBarStylesShowAndHideTheStrips)
{
    const struct {
        TScrollStyle style;
        bool right, bottom;
    } styles[] = {{ssNone, false, false}, {ssHorizontal, false, true}, {ssVertical, true, false}, {ssBoth, true, true}};
    Fill(first, {QSize(300, 400)});
    pane->AttachReport(&first);
    for (const auto& s : styles) {
        pane->SetScrollBars(s.style);
        EXPECT_EQ(Named(Hosted().PageArea(), "RPanel")->isVisible(), s.right) << s.style;
        EXPECT_EQ(Named(Hosted().PageArea(), "BPanel")->isVisible(), s.bottom) << s.style;
        EXPECT_EQ(Hosted().PageCanvas()->size(),
                  pane->contentsRect().size() - QSize(s.right ? 16 : 0, s.bottom ? 18 : 0))
            << s.style;
    }
}

TEST_F(PreviewPaneTest, ToolbarMovesIntoThePaneWithoutHelpAndExit)
{
    Fill(first, {QSize(300, 400)});
    pane->AttachReport(&first);
    pane->SetShowToolbar(true);
    EXPECT_EQ(Hosted().Toolbar()->parentWidget(), pane);
    EXPECT_TRUE(Hosted().Toolbar()->isVisible());
    EXPECT_LT(Hosted().Toolbar()->y(), Hosted().PageArea()->y());
    EXPECT_FALSE(ToolButton(Hosted(), "ZoomBtn")->isHidden());
    EXPECT_TRUE(ToolButton(Hosted(), "HelpBtn")->isHidden());
    EXPECT_TRUE(ToolButton(Hosted(), "ExitBtn")->isHidden());
    pane->SetShowToolbar(false);
    EXPECT_EQ(Hosted().Toolbar()->parentWidget(), &Hosted());
}

TEST_F(PreviewPaneTest, WheelAnywhereOverTheHoldingWindowScrollsThirtyPixelsANotch)
{
    Fill(first, std::vector<QSize>(3, QSize(300, 400)));
    pane->AttachReport(&first);
    EXPECT_EQ(Hosted().WheelFactor, 3);
    preview_fixture::Wheel(label, -120);
    EXPECT_EQ(Hosted().VerticalScrollBar()->value(), 30);
    preview_fixture::Wheel(Hosted().PageCanvas(), -120);
    EXPECT_EQ(Hosted().VerticalScrollBar()->value(), 60);
    preview_fixture::Wheel(Hosted().VerticalScrollBar(), 60);
    preview_fixture::Wheel(Hosted().PageNumberLabel(), 60);
    EXPECT_EQ(Hosted().VerticalScrollBar()->value(), 30) << "two half notches make one";
}

TEST_F(PreviewPaneTest, KeysDoNotReachTheKeyMapInAPane)
{
    Fill(first, std::vector<QSize>(3, QSize(300, 400)));
    pane->AttachReport(&first);
    QTest::keyClick(Named(Hosted().PageArea(), "ScrollBox1"), Qt::Key_Down);
    QTest::keyClick(Named(Hosted().PageArea(), "ScrollBox1"), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Hosted().VerticalScrollBar()->value(), 0);
    EXPECT_EQ(pane->CurrentPage(), 1);
}

TEST_F(PreviewPaneTest, PrintingDoesNothingWithoutAPrinter)
{
    bool asked = false;
    // The assignment also answers yes, so a dialog that did appear would let printing go on
    // instead of hiding the mistake behind a cancel.
    viewer.AskHook = [&](TfrReport&, int, TfrPrintChoice&) { return asked = true; };
    Fill(first, {QSize(300, 400)});
    pane->AttachReport(&first);
    pane->Print();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(Hosted().HasPages());
}

// Either side may go first: the report forgets a freed pane, and a pane forgets a freed report with
// the pages it borrowed (AddressSanitizer sees any read of freed memory).
TEST_F(PreviewPaneTest, FreeingThePaneFirstGivesThePagesBackAndTheReportForgetsIt)
{
    Fill(first, std::vector<QSize>(2, QSize(300, 400)));
    // Once a pane is named, OpenPreview fills it instead of opening a window, which the empty list
    // on the next check confirms.
    first.SetPreview(pane);
    first.OpenPreview();
    ASSERT_EQ(first.PreparedPages->Count(), 0);
    // Qt takes a deleted child out of its parent, so the window will not delete the pane a second
    // time.
    delete pane;
    pane = nullptr;
    EXPECT_EQ(first.Preview(), nullptr);
    EXPECT_EQ(first.PreparedPages->Count(), 2) << "the pages are the report's again";

    // Showing again opens a window of the report's own.
    first.ModalPreview = false;
    first.OpenPreview();
    TfrPreviewForm* shown = nullptr;
    // The new window is reachable just through the application's list of top-level widgets. The
    // visibility test passes over forms that exist but are not shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TfrPreviewForm*>(widget); form && form->isVisible())
            shown = form;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Pages->Count(), 2);
    shown->close();
}

TEST_F(PreviewPaneTest, FreeingTheReportFirstEmptiesThePane)
{
    // Both rounds use the same pane, so it must also accept a new report after the previous one
    // was destroyed. The second round has no SetPreview link, leaving AttachReport to set up the
    // notice.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "report names the pane" : "pane attached directly");
        auto report = std::make_unique<TfrReport>();
        Fill(*report, std::vector<QSize>(3, QSize(300, 400)));
        if (named) {
            report->SetPreview(pane);
            report->OpenPreview();
        } else {
            pane->AttachReport(report.get());
        }
        ASSERT_TRUE(Hosted().HasPages());
        report.reset();
        EXPECT_FALSE(Hosted().HasPages());
        EXPECT_EQ(Hosted().Report, nullptr);
        // Nothing is handed back to, or printed for, the report that went.
        pane->ReturnPages();
        pane->Print();
        // Rendering runs the paint code once more, which would touch the freed pages if any
        // pointer to them were left.
        QImage image(pane->size(), QImage::Format_RGB32);
        pane->render(&image);
    }
}

class PreviewPanePrintTest : public PreviewPaneTest {
protected:
    PreviewPanePrintTest() : PreviewPaneTest(OnePrinter()) {}
};

TEST_F(PreviewPanePrintTest, TheReportPrintsItsOwnPagesAndThePaneTakesThemBack)
{
    const struct {
        const char* name;
        bool showDialog;
        bool confirm;
        bool printed;
    } cases[] = {
        {"confirmed dialog", true, true, true},
        {"cancelled dialog", true, false, false},
        {"no dialog", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first.ShowPrintDialog = c.showDialog;
        first.DefaultCopies = 3;
        first.DefaultCollate = false;
        Fill(first, std::vector<QSize>(3, QSize(300, 400)));
        pane->AttachReport(&first);
        ZoomItem(Hosted(), "N501")->trigger();
        Hosted().PgDownClick();
        TfrEMFPages* pages = Hosted().Pages.get();

        viewer.AskHook = [&](TfrReport&, int currentPage, TfrPrintChoice& choice) {
            EXPECT_EQ(choice.Copies, 3);
            EXPECT_FALSE(choice.Collate);
            choice.PageList = std::to_string(currentPage);
            return c.confirm;
        };
        bool printed = false;
        viewer.PrintHook = [&](TfrReport& report, const TfrPrintChoice& choice) {
            printed = true;
            EXPECT_EQ(&report, &first);
            EXPECT_EQ(report.PreparedPages.get(), pages) << "the report holds its pages while it prints";
            EXPECT_EQ(Hosted().Pages, nullptr);
            EXPECT_EQ(choice.PageList, c.showDialog ? "2" : "");
        };
        pane->Print();
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(Hosted().Pages.get(), pages);
        EXPECT_EQ(pane->CurrentPage(), 2);
        EXPECT_DOUBLE_EQ(Hosted().Zoom, 0.5);
        EXPECT_EQ(Hosted().VerticalScrollBar()->value(), pages->Items(1).ScreenRect.Top - 10);
        engine.ViewerServices->SharedView.Zoom = 1.0;
    }
}

TEST_F(PreviewPanePrintTest, AFailedJobStillGivesThePagesBack)
{
    first.ShowPrintDialog = false;
    Fill(first, {QSize(300, 400)});
    pane->AttachReport(&first);
    // With the dialog off, Print goes straight to this hook. The exception has to reach the
    // caller, but not before the pages have moved back to the pane.
    viewer.PrintHook = [](TfrReport&, const TfrPrintChoice&) { throw std::runtime_error("jammed"); };
    EXPECT_THROW(pane->Print(), std::runtime_error);
    EXPECT_TRUE(Hosted().HasPages());
    EXPECT_EQ(first.PreparedPages->Count(), 0);
}

} // namespace
