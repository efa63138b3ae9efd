// Design pages: defaults, paper selection, scriptable properties, names and object lookup.
#include "report/report.h"
#include "report/design_page.h"

#include "report/engine.h"
#include "report/memo.h"
#include "report/printer.h"

#include <gtest/gtest.h>

namespace {

// Makes an upright A4 sheet with its sides in tenths of a millimetre. The caller owns the page and
// may keep it, hand it to a page list or drop it within one expression.
std::unique_ptr<TfrPage> A4Page(std::int32_t bin = -1)
{
    return std::make_unique<TfrPage>(9, 2100, 2970, bin, 0);
}

} // namespace

TEST(DesignPages, NewPageDefaultsAndPaper)
{
    // A4Page is given no printer, yet the page is expected to carry the paper size and geometry of
    // this engine's printer, so the engine has to exist first.
    TfrGlobals engine;
    const std::unique_ptr<TfrPage> page = A4Page();
    EXPECT_EQ(page->PaperSize, engine.ReportPrinter->PaperSize);
    EXPECT_EQ(page->PaperWidth, 2100);
    EXPECT_EQ(page->PaperHeight, 2970);
    EXPECT_EQ(page->PaperBin, 65535) << "the default bin is stored as the 16-bit -1";
    EXPECT_EQ(page->MarginMode, 0xFFFF);
    EXPECT_EQ(page->PageKind, ptReport);
    EXPECT_EQ(page->Caption, "Form");
    EXPECT_EQ(page->Position, 4);
    EXPECT_EQ(page->Visible, 1);
    EXPECT_TRUE(page->Name.empty());
    TfrPrinterGeometry geometry;
    engine.ReportPrinter->GetGeometry(geometry);
    EXPECT_EQ(page->Geometry, geometry);
    EXPECT_GT(page->Geometry.PaperW, 0);
}

TEST(DesignPages, ReportPageSizesInReportUnits)
{
    TfrGlobals engine;
    const std::unique_ptr<TfrPage> page = A4Page();
    page->AssignProperty("Width", Variant(210));
    EXPECT_EQ(page->PaperWidth, 583) << "210 x 50 / 18 = 583.3";
    // Letter case in the name does not matter. Both directions round, so a script reads back the
    // 210 it wrote although 583 is stored.
    EXPECT_TRUE(page->QueryProperty("width").Identical(Variant(210))) << "583 x 0.36 = 209.88";
    // The flag is the inverse of MarginMode: true stores 0, while a new page's 0xFFFF reads as
    // false.
    page->AssignProperty("StretchToPrintable", Variant(true));
    EXPECT_EQ(page->MarginMode, 0);
    EXPECT_TRUE(page->QueryProperty("StretchToPrintable").Identical(Variant(true)));
    page->AssignProperty("Visible", Variant(false));
    EXPECT_EQ(page->Visible, 0);
    // Only the low byte is kept: 0x101 becomes 1.
    page->AssignProperty("Orientation", Variant(0x101));
    EXPECT_EQ(page->Orientation, 1);
    EXPECT_TRUE(page->QueryProperty("Nothing").IsNull());

    const std::unique_ptr<TfrPage> dialog = A4Page();
    // The type has to be set before the width, since it decides which field Width writes.
    dialog->AssignProperty("Type", Variant(1));
    dialog->AssignProperty("Width", Variant(210));
    EXPECT_EQ(dialog->Width, 210);
    EXPECT_EQ(dialog->PaperWidth, 2100) << "a dialog page's width is its form's";
    EXPECT_FALSE(A4Page()->QueryProperty("StretchToPrintable").ToBoolean());
}

TEST(DesignPages, MarginsWhilePrintingAreTheContentEdges)
{
    TfrGlobals engine;
    const std::unique_ptr<TfrPage> page = A4Page();
    page->Margins = {0, 30, 0, 0};
    engine.RenderMode = rmPrint;
    // While printing with MarginMode 0xFFFF, a left margin of 0 reads as the printer's OffsetX,
    // whereas the top margin of 30 is returned as stored.
    EXPECT_TRUE(page->QueryProperty("LeftMargin").Identical(Variant(page->Geometry.OffsetX)));
    EXPECT_TRUE(page->QueryProperty("TopMargin").Identical(Variant(30)));
    page->MarginMode = 0;
    EXPECT_TRUE(page->QueryProperty("LeftMargin").Identical(Variant(0)));
    // The right margin reads as a position counted from the left, not as a distance from the right
    // side: a stored 0 gives the full PaperW.
    EXPECT_TRUE(page->QueryProperty("RightMargin").Identical(Variant(page->Geometry.PaperW)));
    engine.RenderMode = rmDesign;
    EXPECT_TRUE(page->QueryProperty("TopMargin").Identical(Variant(30)));
}

TEST(DesignPages, PropertyListsByKind)
{
    TfrGlobals engine;
    const std::unique_ptr<TfrPage> page = A4Page();
    EnsureProperties(page.get());
    EXPECT_NE(page->FindProperty("OnBeforePrint"), nullptr);
    EXPECT_NE(page->FindProperty("Size"), nullptr);
    EXPECT_EQ(page->FindProperty("Caption"), nullptr);
    EXPECT_EQ(page->FindProperty("Name"), nullptr);
    const TfrPropertyInfo& size = *page->FindProperty("Size");
    const TfrPrinter& printer = *engine.ReportPrinter;
    ASSERT_EQ(size.EnumValues.size(), printer.PaperCodes.size());
    EXPECT_TRUE(size.EnumValues[0].Identical(Variant(static_cast<std::int32_t>(printer.PaperCodes[0]))));
    page->PageKind = ptDialog;
    // The list depends on PageKind, so it is built again after the change.
    page->BuildPropertyList();
    EXPECT_NE(page->FindProperty("OnActivate"), nullptr);
    EXPECT_EQ(page->FindProperty("Size"), nullptr);
    EXPECT_EQ(*page->FindProperty("BorderStyle")->EnumNames, (StringList{"bsDialog", "bsSizeable"}));
}

TEST(DesignPages, UniqueNamesAndLookup)
{
    TfrGlobals engine;
    TfrReport report;
    TfrPages& pages = *report.DesignPages;
    engine.ActiveReport = &report;
    // Pages of an older template are named in stream order, each while the earlier ones have names.
    for (int i = 0; i < 3; ++i)
        pages.Add(A4Page()).MakeUniqueName();
    EXPECT_EQ(pages.Page(0).Name, "Page1");
    EXPECT_EQ(pages.Page(2).Name, "Page3");
    pages.Delete(1);
    TfrPage& added = pages.Add(A4Page());
    added.MakeUniqueName();
    // Deleting Page2 left Page1 and Page3, and the gap is filled. Numbering by count would give a
    // second Page3.
    EXPECT_EQ(added.Name, "Page2");

    added.Objects.push_back(std::make_unique<TfrMemoView>());
    added.Objects.back()->Name = "Memo1";
    EXPECT_EQ(added.FindObjectByName("MEMO1"), added.Objects.back().get());
    EXPECT_EQ(pages.FindObjectByName("memo1"), added.Objects.back().get());
    EXPECT_EQ(pages.FindObjectByName("Memo2"), nullptr);
    added.DeleteObject(0);
    EXPECT_TRUE(added.Objects.empty());
    EXPECT_THROW(added.DeleteObject(0), std::out_of_range);
    // report is declared after engine and so destroyed before it; clearing the pointer keeps the
    // engine from holding a dead report.
    engine.ActiveReport = nullptr;
}
