// The preview window's commands on pages of text objects: load, save and export with their dialogs
// answered, the text search with F3 and its marking, page setup, help mode and closing; and the
// toolbar driving them one after the other.
#include "viewer/preview_form.h"

#include "platform/codepage.h"
#include "platform/printer_recording.h"
#include "report/engine.h"
#include "report/export.h"
#include "report/report_builder.h"
#include "tests/report/page_fixture.h"
#include "tests/viewer/preview_fixture.h"
#include "viewer/pbox.h"
#include "viewer/search_mark.h"
#include "viewer/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using preview_fixture::Named;
using preview_fixture::ToolButton;

// HitRow divides a hit's top by this pitch to get the row back: at zoom 1 row 25 starts at 20 + 25
// x 40 = 1020, and 1020 / 40 is 25 again. The offset of 20 vanishes in the integer division, so it
// has to stay smaller than the pitch.
constexpr int kRowPitch = 40; // text objects stand this far apart, the first at 20

// A file that cannot be opened gives an empty vector instead of an error, so a missing result
// shows up as a mismatch with the expected bytes.
std::vector<std::uint8_t> ReadBytes(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The single device is named "P", which the page setup test expects to find in the dialog's
// choice. Paper sizes are in tenths of a millimetre, so 2100 x 2970 is A4.
std::unique_ptr<PrinterSystem> OnePrinter()
{
    RecordingPrinterSetup setup;
    setup.Name = "P";
    setup.Papers = {{9, "A4", 2100, 2970}, {1, "Letter", 2159, 2794}};
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::make_unique<RecordingPrinterDevice>(setup));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

// Prepared pages with one text object a row: texts[p][i] on page p, row i.
std::vector<std::uint8_t> TextPagesFile(const std::vector<std::vector<std::string>>& texts)
{
    TfrEMFPages pages(nullptr);
    for (const auto& rows : texts) {
        auto page = page_fixture::NewPage();
        for (std::size_t i = 0; i < rows.size(); ++i)
            page_fixture::AddMemo(*page, 20, 20 + kRowPitch * static_cast<int>(i), 500, 30, {rows[i]});
        page_fixture::AddPreparedPage(pages, *page);
    }
    return page_fixture::FileBytes(pages);
}

class PreviewCommands : public ::testing::Test {
protected:
    PreviewCommands()
    {
        report.ShowProgress = false;
    }

    // Sends the texts through a real prepared file before the window takes the pages over from the
    // report. TakePages comes first because the toolbar setup and the layout in Init work on the
    // report and pages it hands over. An empty list opens a window without pages.
    void Open(const std::vector<std::vector<std::string>>& texts)
    {
        const QString path = File("shown.frp", TextPagesFile(texts));
        report.OpenPreparedFile(path.toStdString());
        form = std::make_unique<TfrPreviewForm>();
        // The form comes up maximized by default, so the state is cleared before resize; otherwise
        // the 900 x 700 size would not hold.
        form->setWindowState(Qt::WindowNoState);
        form->resize(900, 700);
        form->show();
        form->TakePages(&report);
        form->ConfigureToolbar();
        form->Init(true);
        // Records the requested context numbers instead of showing help, so that a test can
        // compare them.
        form->ShowContextHelp = [this](int context, const QPoint&) { contexts.push_back(context); };
    }

    QString File(const char* name, const std::vector<std::uint8_t>& bytes) const
    {
        const QString path = Path(name);
        page_fixture::WriteFile(path.toStdString(), bytes);
        return path;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The search dialog answered with this text and these choices.
    void AnswerSearch(const std::string& text, bool caseSensitive = false, bool fromStart = true)
    {
        form->RunSearchDialog = [=](TfrPreviewSearchForm& dialog) {
            Named<QLineEdit>(&dialog, "Edit1")->setText(FromProgramText(text));
            Named<QCheckBox>(&dialog, "CB1")->setChecked(caseSensitive);
            Named<QRadioButton>(&dialog, fromStart ? "RB1" : "RB2")->setChecked(true);
            return TfrPreviewSearchForm::kOkResult;
        };
    }

    // The row of the last hit, or -1.
    int HitRow() const { return form->Found ? form->FoundRect.Top / kRowPitch : -1; }

    // Members are destroyed in reverse order: the window goes before the report it was given, and
    // the report before the engine.
    TfrGlobals engine{OnePrinter()};
    TfrReport report;
    std::unique_ptr<TfrPreviewForm> form;
    QTemporaryDir dir;
    std::vector<int> contexts;
};

TEST_F(PreviewCommands, SearchFindsTheTextInEitherCaseOrOnlyInItsOwn)
{
    // "Привет, мир" and "Hello world"
    Open({{"\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", "Hello world"}});
    // A row of -1 means no hit. The escaped strings are bytes of the program's code page, so the
    // cases also check that letters outside ASCII are compared without regard to case, as \xEF in
    // the search text against \xCF on the page.
    const struct {
        std::string text;
        bool caseSensitive;
        int row;
    } cases[] = {
        {"HELLO", false, 1},
        {"hello", false, 1},
        {"hello", true, -1},
        {"Hello", true, 1},
        {"\xEF\xD0\xC8\xC2\xC5\xD2", false, 0}, // "пРИВЕТ"
        {"\xEC\xE8\xF0", true, 0},               // "мир"
        {"\xCC\xC8\xD0", true, -1},              // "МИР"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The default choice searches from the start, which keeps the cases independent: a hit or
        // a miss in one does not move the starting point of the next.
        AnswerSearch(c.text, c.caseSensitive);
        form->FindBtnClick();
        EXPECT_EQ(HitRow(), c.row);
        EXPECT_EQ(form->CaseSensitive, c.caseSensitive);
        // SearchPage counts from 0. The document has one page, index 0, so a search that ran
        // through it stops at 1.
        if (c.row < 0) {
            EXPECT_EQ(form->SearchPage, 1) << "nothing found: the search stands after the last page";
        }
    }
}

TEST_F(PreviewCommands, F3GoesOnAfterTheHitAndLeavesAPageWhoseLastItemWasTheHit)
{
    Open({{"apple one", "pear", "apple apple"}, {"none"}, {"apple three"}});
    AnswerSearch("apple");
    form->FindBtnClick();
    const auto press = [this] { return form->FormKeyDown(Qt::Key_F3, Qt::NoModifier); };
    const struct {
        int page;
        int row;
    } steps[] = {
        {1, 2}, // the other hit on page 1, which holds the word twice but counts once
        {3, 0}, // page 1 ended with the hit, page 2 has none
        {3, -1},
    };
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(HitRow(), 0);
    for (const auto& step : steps) {
        EXPECT_TRUE(press());
        EXPECT_EQ(form->CurrentPage, step.page);
        EXPECT_EQ(HitRow(), step.row);
    }
    EXPECT_EQ(form->PageNumberLabel()->text(), FromProgramText("\xD1\xF2\xF0.") + QStringLiteral(" 3/3"));

    form->SearchText.clear();
    EXPECT_TRUE(press()) << "F3 is taken without a search text too";
    EXPECT_FALSE(form->Found);
}

TEST_F(PreviewCommands, ContinuingFromAnotherPageStartsAtItsTop)
{
    // Page 1 holds a second match in row 1 on purpose. If the search went on from the old hit
    // instead of from the page now shown, it would stop there and not on page 3.
    Open({{"x key", "key"}, {"key"}, {"key", "no"}});
    AnswerSearch("key");
    form->FindBtnClick();
    EXPECT_EQ(HitRow(), 0);
    form->PgDownClick();
    form->PgDownClick();
    ASSERT_EQ(form->CurrentPage, 3);
    // The last argument picks the choice to continue rather than to start again from the first
    // page.
    AnswerSearch("key", false, false);
    form->FindBtnClick();
    EXPECT_EQ(form->CurrentPage, 3);
    EXPECT_EQ(HitRow(), 0);

    // F3 after moving back to page 2: its top, not after the hit on page 3.
    form->PgUpClick();
    ASSERT_EQ(form->CurrentPage, 2);
    // The previous hit was row 0 of page 3, and nothing after it matches. A hit on page 2
    // therefore proves that the move to another page reset the starting point.
    form->FindNext();
    EXPECT_EQ(form->CurrentPage, 2);
    EXPECT_EQ(HitRow(), 0);

    // From the start again after all that.
    AnswerSearch("key");
    form->FindBtnClick();
    EXPECT_EQ(form->CurrentPage, 1);
    EXPECT_EQ(HitRow(), 0);
}

TEST_F(PreviewCommands, TheHitIsScrolledIntoViewAndItsBoundsShowInvertedUntilTheNextPicture)
{
    std::vector<std::string> rows(30, "filler");
    rows[25] = "the needle";
    Open({rows});
    AnswerSearch("needle");
    form->FindBtnClick();
    ASSERT_TRUE(form->Found);
    EXPECT_EQ(HitRow(), 25);
    ASSERT_NE(form->SearchMark, nullptr);
    ASSERT_TRUE(form->SearchMark->isVisible());
    const TRect& r = form->Pages->Items(0).ScreenRect;
    const TRect& f = form->FoundRect;
    const QRect mark = form->SearchMark->geometry();
    EXPECT_EQ(mark, QRect(r.Left + f.Left + form->ViewOffsetX, r.Top + f.Top + form->ViewOffsetY, f.Right - f.Left,
                          f.Bottom - f.Top + 1));
    EXPECT_GT(form->VerticalScrollBar()->value(), 0) << "row 25 lies below the first screen";
    EXPECT_TRUE(form->PageCanvas()->rect().contains(mark));

    // What the window shows, taken from its backing store: repainting the canvas would end the marking.
    const auto shown = [this] {
        QApplication::processEvents();
        const QPoint at = form->PageCanvas()->mapTo(form.get(), QPoint(0, 0));
        return form->screen()
            ->grabWindow(form->winId(), at.x(), at.y(), form->PageCanvas()->width(), form->PageCanvas()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage marked = shown();
    form->SearchMark->hide();
    const QImage plain = shown();
    int inverted = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            inverted += (marked.pixel(x, y) & 0xFFFFFF) == (~plain.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(inverted, mark.width() * mark.height());
    EXPECT_EQ(marked.pixel(mark.left() - 2, mark.top() - 2), plain.pixel(mark.left() - 2, mark.top() - 2));

    form->FindNext();
    EXPECT_FALSE(form->Found);
    EXPECT_FALSE(form->SearchMark->isVisible()) << "a new search takes the old marking away";
    form->FindBtnClick();
    ASSERT_TRUE(form->SearchMark->isVisible());
    form->VerticalScrollBar()->setValue(form->VerticalScrollBar()->value() - 30);
    QApplication::processEvents();
    EXPECT_FALSE(form->SearchMark->isVisible()) << "scrolling paints anew";
}

TEST_F(PreviewCommands, SavingAsReportTxtWritesReportFrpAskingBeforeItReplacesAFile)
{
    Open({{"one"}, {"two"}});
    // Taken before any save, so the files are compared with the pages as they were opened.
    const std::vector<std::uint8_t> expected = page_fixture::FileBytes(*form->Pages);
    std::vector<TfrFileType> offered;
    QString answer = Path("report.txt");
    // The lambdas capture by reference, so the test changes the dialog's answer later by assigning
    // to answer or replace. typeIndex counts from 1: with the report format as the sole entry it
    // arrives as 1.
    form->RunSaveDialog = [&](QWidget*, const std::vector<TfrFileType>& types, int& typeIndex) {
        offered = types;
        EXPECT_EQ(typeIndex, 1);
        return answer;
    };
    std::vector<QString> asked;
    bool replace = false;
    form->AskOverwrite = [&](QWidget*, const QString& name) {
        asked.push_back(name);
        return replace;
    };
    form->SaveBtnClick();
    ASSERT_EQ(offered.size(), 1u) << "no export filter is registered";
    EXPECT_EQ(offered[0].Description, FromProgramText("\xD4\xE0\xE9\xEB \xEE\xF2\xF7\xE5\xF2\xE0") + " (*.frp)");
    EXPECT_EQ(offered[0].Mask, "*.frp");
    EXPECT_EQ(ReadBytes(Path("report.frp")), expected);
    EXPECT_FALSE(QFileInfo::exists(Path("report.txt")));
    EXPECT_TRUE(asked.empty());
    // Saving borrows the window's pages, so the test checks that both are back afterwards.
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(form->Pages->Count(), 2);

    // report.frp exists now: the name the dialog gave was report.txt, so the window asks itself.
    File("report.frp", {'o', 'l', 'd'});
    form->SaveBtnClick();
    // The question must name report.frp, the file that would really be written, and not the
    // report.txt that the dialog returned. Refusing leaves the old bytes alone.
    EXPECT_EQ(asked, std::vector<QString>{Path("report.frp")});
    EXPECT_EQ(ReadBytes(Path("report.frp")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    replace = true;
    form->SaveBtnClick();
    EXPECT_EQ(ReadBytes(Path("report.frp")), expected);
    // The dialog asked about a name it gave itself.
    answer = Path("report.frp");
    form->SaveBtnClick();
    // The count stays at 2, one refusal and one consent. The last save wrote the very name the
    // dialog returned, so the window did not ask again.
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PreviewCommands, AFailedSaveKeepsThePagesShownAndTheFileItWouldReplace)
{
    Open({{"one"}});
    // The folder "none" does not exist in the temporary directory, so the file cannot be created
    // and the save fails with a StreamError.
    form->RunSaveDialog = [this](QWidget*, const std::vector<TfrFileType>&, int&) { return Path("none/report.frp"); };
    EXPECT_THROW(form->SaveBtnClick(), StreamError);
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(report.PreparedPages->Count(), 0) << "the window holds the pages again";
}

// A minimal export filter: it writes the text of each object it is handed, followed by a line
// break, and ignores position and formatting. Pages "one" and "two" thus become "one\ntwo\n".
class TextFilter : public TfrExportFilter {
public:
    void ExportTextData(const TRect&, int, int, const std::string& text, int, TfrView&) override
    {
        ExportStream->WriteBytes(text + "\n");
    }
};

TEST_F(PreviewCommands, TheSaveDialogOffersTheRegisteredFiltersAndExportsThroughTheOneChosen)
{
    Open({{"one"}, {"two"}});
    TextFilter first;
    TextFilter second;
    // Must be set before the save dialog runs. The report format is entry 1 and the filters follow
    // in the order registered, so this one is entry 3 and arrives as the preselected index.
    second.IsDefaultFilter = true;
    engine.ExportFilters.Register(&first, "First (*.fst)", "*.fst");
    engine.ExportFilters.Register(&second, "Text", "*.txt");
    form->RunSaveDialog = [this](QWidget*, const std::vector<TfrFileType>& types, int& typeIndex) {
        EXPECT_EQ(types.size(), 3u);
        EXPECT_EQ(types[2].Description, "Text");
        EXPECT_EQ(types[2].Mask, "*.txt");
        EXPECT_EQ(typeIndex, 3) << "the default filter is preselected";
        // The index is left at 3, so the chosen filter decides the ending: pages.frp is written as
        // pages.txt.
        return Path("pages.frp");
    };
    form->SaveBtnClick();
    const std::vector<std::uint8_t> text = ReadBytes(Path("pages.txt"));
    EXPECT_EQ(std::string(text.begin(), text.end()), "one\ntwo\n");
    EXPECT_FALSE(QFileInfo::exists(Path("pages.frp")));
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(form->Pages->Count(), 2);
}

TEST_F(PreviewCommands, LoadingReplacesThePagesOnlyWhenTheFileIsReadWhole)
{
    Open({{"first"}});
    const QString other = File("other.frp", TextPagesFile({{"a"}, {"b"}, {"c"}}));
    QString filter;
    form->RunOpenDialog = [&](QWidget*, const QString& given) {
        filter = given;
        return other;
    };
    form->PgDownClick();
    form->LoadBtnClick();
    EXPECT_EQ(filter, FromProgramText("\xD4\xE0\xE9\xEB \xEE\xF2\xF7\xE5\xF2\xE0") + " (*.frp)");
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(form->Pages->Count(), 3);
    EXPECT_EQ(form->CurrentPage, 1);

    std::vector<std::uint8_t> damaged = TextPagesFile({{"x"}});
    // Half a file lets reading begin and then run out of data, while the missing file fails on
    // opening. Both must throw and leave the three pages loaded before.
    damaged.resize(damaged.size() / 2);
    for (const QString& bad : {File("damaged.frp", damaged), Path("missing.frp")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_THROW(form->LoadFromFile(bad), StreamError);
        ASSERT_TRUE(form->HasPages());
        EXPECT_EQ(form->Pages->Count(), 3);
    }
}

TEST_F(PreviewCommands, HelpModeAsksForTheContextOfTheControlClickedNext)
{
    Open({{"x"}});
    const auto clickIn = [this](QWidget* control) {
        QTest::mousePress(form.get(), Qt::LeftButton, {}, control->mapTo(form.get(), control->rect().center()));
    };
    const struct {
        QWidget* control;
        std::vector<int> contexts;
    } cases[] = {
        {form->PageNumberLabel(), {206}},
        {ToolButton(*form, "HelpBtn"), {}},
        {ToolButton(*form, "ZoomBtn"), {200}},
        {form->PageCanvas(), {207}},
    };
    for (const auto& c : cases) {
        contexts.clear();
        form->HelpBtnClick();
        EXPECT_TRUE(form->InHelpMode());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
        clickIn(c.control);
        EXPECT_FALSE(form->InHelpMode());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(contexts, c.contexts);
    }
    contexts.clear();
    clickIn(form->PageNumberLabel());
    EXPECT_TRUE(contexts.empty()) << "outside help mode a click is just a click";
    EXPECT_FALSE(HelpContextText(201).isEmpty());
    EXPECT_TRUE(HelpContextText(206).isEmpty());
}

// Replaces the report's pages with PagesBuilt pages made from the first design page and counts the
// calls. With PagesBuilt at 0 it still clears the report's pages but returns false, which lets a
// test check that the window keeps its own.
class RebuildingBuilder : public TfrReportBuilder {
public:
    bool BuildFromTemplate(TfrReport& report) override
    {
        ++Builds;
        report.PreparedPages->Clear();
        for (int i = 0; i < PagesBuilt; ++i)
            report.PreparedPages->Add(report.DesignPages->Page(0));
        return PagesBuilt > 0;
    }
    void BuildPages(TfrReport&) override {}

    int Builds = 0;
    int PagesBuilt = 4;
};

TEST_F(PreviewCommands, PageSetupRoundsTheMarginsAndRebuildsFromTheTemplate)
{
    using namespace preview_button;
    report.PreviewButtons |= pbPageSetup;
    TfrPage& design = report.DesignPages->Add(page_fixture::NewPage());
    TfrPage& dialogPage = report.DesignPages->Add(page_fixture::NewPage());
    dialogPage.PageKind = ptDialog;
    design.Margins = {10, 19, 0, 36};
    TfrEMFPages built(nullptr);
    page_fixture::AddPreparedPage(built, design);
    File("built.frp", page_fixture::FileBytes(built));
    Open({});
    form->LoadFromFile(Path("built.frp"));
    int dialogs = 0;
    TfrPageSetupChoice given;
    form->RunPageSetupDialog = [&](QWidget*, TfrPageSetupChoice& choice) {
        ++dialogs;
        given = choice;
        choice.Margins = {1000, 1125, 1375, 1010};
        choice.PaperSize = 1;
        choice.Orientation = 1;
        return true;
    };

    // Pages read from a file have no template to be rebuilt from.
    form->ConfigureToolbar();
    EXPECT_FALSE(ToolButton(*form, "PageSetupBtn")->isEnabled());
    form->PageSetupBtnClick();
    EXPECT_EQ(dialogs, 0);
    auto builder = std::make_unique<RebuildingBuilder>();
    RebuildingBuilder& rebuilding = *builder;
    engine.ReportBuilder = std::move(builder);
    report.BuiltFromTemplate = true;
    form->ConfigureToolbar();
    EXPECT_TRUE(ToolButton(*form, "PageSetupBtn")->isEnabled());

    form->PageSetupBtnClick();
    ASSERT_EQ(dialogs, 1);
    // 10, 19 and 36 units x 500 / 18: 277.8, 527.8 and 1000 hundredths of a millimetre.
    EXPECT_EQ(given.Margins, (std::array<std::int32_t, 4>{278, 528, 0, 1000}));
    EXPECT_EQ(given.PrinterName, "P");
    // x 18 / 500: 36, 40.5 and 49.5 to even, 36.36.
    EXPECT_EQ(design.Margins, (std::array<std::int32_t, 4>{36, 40, 50, 36}));
    EXPECT_EQ(design.PaperSize, 1);
    EXPECT_EQ(design.Orientation, 1);
    EXPECT_EQ(dialogPage.Margins, (std::array<std::int32_t, 4>{0, 0, 0, 0})) << "dialog pages keep theirs";
    EXPECT_EQ(rebuilding.Builds, 1);
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(form->Pages->Count(), 4);

    // Nothing built: the pages shown stay; a cancelled dialog changes nothing.
    rebuilding.PagesBuilt = 0;
    form->PageSetupBtnClick();
    EXPECT_EQ(form->Pages->Count(), 4);
    form->RunPageSetupDialog = [](QWidget*, TfrPageSetupChoice&) { return false; };
    form->PageSetupBtnClick();
    EXPECT_EQ(rebuilding.Builds, 2);
}

TEST_F(PreviewCommands, ExitEndsAModalWindowWithOkAndClosesAnotherOne)
{
    Open({{"x"}});
    report.ModalPreview = true;
    form->ExitBtnClick();
    EXPECT_EQ(form->result(), 1);
    EXPECT_FALSE(form->isVisible());
    // The modal exit has hidden the window, so it is shown again for the second case.
    form->show();
    report.ModalPreview = false;
    form->ExitBtnClick();
    EXPECT_FALSE(form->isVisible());
}

TEST(PreviewSearchForm, ControlsCaptionsAndTheTextSelectedOnShowing)
{
    TfrGlobals engine;
    TfrPreviewSearchForm dialog;
    EXPECT_EQ(dialog.size(), QSize(262, 158));
    EXPECT_EQ(dialog.windowTitle(), FromProgramText("\xCF\xEE\xE8\xF1\xEA"));
    EXPECT_EQ(Named<QLineEdit>(&dialog, "Edit1")->geometry(), QRect(4, 24, 253, 21));
    EXPECT_EQ(Named<QPushButton>(&dialog, "Button1")->text(), FromProgramText("\xCE\xCA"));
    EXPECT_EQ(Named<QRadioButton>(&dialog, "RB2")->text(),
              FromProgramText("&\xCF\xF0\xEE\xE4\xEE\xEB\xE6\xE8\xF2\xFC"));
    EXPECT_TRUE(Named<QRadioButton>(&dialog, "RB1")->isChecked());
    EXPECT_TRUE(Named<QPushButton>(&dialog, "Button1")->isDefault());
    EXPECT_EQ(Named<QLabel>(&dialog, "Label1")->buddy(), Named<QLineEdit>(&dialog, "Edit1"));
    EXPECT_EQ(Named<QLineEdit>(&dialog, "Edit1")->property("HelpContext").toInt(), 98);
    Named<QLineEdit>(&dialog, "Edit1")->setText(QStringLiteral("last time"));
    dialog.show();
    EXPECT_EQ(Named<QLineEdit>(&dialog, "Edit1")->selectedText(), QStringLiteral("last time"));
    QTest::mouseClick(Named<QPushButton>(&dialog, "Button2"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), TfrPreviewSearchForm::kCancelResult);
}

TEST_F(PreviewCommands, TheToolbarLoadsFindsMarksAndSavesACopyThatReadsBackByteForByte)
{
    Open({{"placeholder"}});
    const std::vector<std::uint8_t> original = TextPagesFile({{"intro", "the word here"}, {"end"}});
    const QString source = File("source.frp", original);
    form->RunOpenDialog = [&](QWidget*, const QString&) { return source; };
    AnswerSearch("WORD");
    form->RunSaveDialog = [this](QWidget*, const std::vector<TfrFileType>&, int&) { return Path("copy.frp"); };

    QTest::mouseClick(ToolButton(*form, "LoadBtn"), Qt::LeftButton);
    ASSERT_TRUE(form->HasPages());
    EXPECT_EQ(form->Pages->Count(), 2);
    QTest::mouseClick(ToolButton(*form, "FindBtn"), Qt::LeftButton);
    EXPECT_EQ(HitRow(), 1);
    ASSERT_NE(form->SearchMark, nullptr);
    EXPECT_TRUE(form->SearchMark->isVisible());
    QTest::mouseClick(ToolButton(*form, "SaveBtn"), Qt::LeftButton);
    EXPECT_EQ(ReadBytes(Path("copy.frp")), original);
}

} // namespace
