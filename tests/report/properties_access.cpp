// Named-property access of report objects: property lists, assigning and reading by name, script
// methods, and resolving dotted names to items.
#include "report/report.h"
#include "building/script/parser.h"
#include "report/band_view.h"
#include "report/control_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/line.h"
#include "report/memo.h"
#include "report/picture.h"
#include "report/properties.h"
#include "report/subreport.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture and with it a new engine. The engine outlives the locals of the
// test body, so a test that points it at a local object has to clear that pointer before it ends.
class Properties : public ::testing::Test {
protected:
    // Clears the property list first so that it is built again from the item's present state; a
    // list left from an earlier call could otherwise answer for a kind or setting that has since
    // changed.
    bool Listed(TfrObject& item, const std::string& name)
    {
        item.ClearProperties();
        EnsureProperties(&item);
        return item.FindProperty(name) != nullptr;
    }

    TfrGlobals engine;
};

} // namespace

TEST_F(Properties, BaseItemKnowsNothing)
{
    TfrObject item;
    item.AssignProperty("Left", Variant(1));
    EXPECT_TRUE(item.QueryProperty("Left").IsNull());
    // The result starts as 5 and not as Null, so the check shows that the call itself resets it
    // even when the method is unknown.
    Variant result(5);
    item.CallMethod("HIDE", Variant(), Variant(), Variant(), result);
    EXPECT_TRUE(result.IsNull());
}

TEST_F(Properties, RecordsAreFoundByTheirFirst32CharactersIgnoringCase)
{
    TfrObject item;
    const std::string longName(40, 'x');
    item.RegisterProperty(longName, property_kind::kString);
    item.RegisterProperty("Font.Name", 0);
    // A name is stored cut to 32 characters, but the name searched for is not cut. The first 32 of
    // the 40 characters therefore find the record, and the full name does not.
    EXPECT_NE(item.FindProperty(longName.substr(0, 32)), nullptr);
    EXPECT_EQ(item.FindProperty(longName), nullptr);
    EXPECT_EQ(item.FindProperty("font.name"), &item.Properties()[1]);
    // Splitting at semicolons keeps the empty name in the middle but adds none after the last one,
    // so "a;;b;" gives three names to go with the three values.
    item.RegisterEnumProperty("E", "a;;b;", {Variant(1), Variant(2), Variant(3)});
    EXPECT_EQ(*item.Properties()[2].EnumNames, (StringList{"a", "", "b"}));
    EXPECT_EQ(item.Properties()[2].EnumValues.size(), 3u);
    item.RegisterEnumProperty("N", "x", {Variant::Null()});
    EXPECT_TRUE(item.Properties()[3].EnumValues.empty()) << "a first value of Null makes the values Null";
}

TEST_F(Properties, CommonObjectProperties)
{
    // The cases run in order on this one view, so a row may rely on what an earlier one stored.
    TfrView view;
    view.Flags = 0x8003;
    // Assigning may narrow or convert a value. Flags keeps 16 bits, so 0x12345 reads back as
    // 0x2345; BandAlign keeps 8, so 0x103 becomes 3; GapX turns the text "7" into a number. Memo
    // is split into lines and gets a line break after each when read. Clearing Stretched takes the
    // lowest bit off the flags set earlier, leaving 0x2344. Restrictions is known but, like an
    // unknown name, reads as Null.
    const struct {
        const char* name;
        Variant value;
        const char* queryName;
        Variant expected;
    } cases[] = {
        {"left", Variant(5), "LEFT", Variant(5)},
        {"Flags", Variant(0x12345), "flags", Variant(0x2345)},
        {"FrameWidth", Variant(2.5), "FrameWidth", Variant(2.5)},
        {"FrameColor", Variant(0xFF), "FRAMECOLOR", Variant(0xFF)},
        {"BandAlign", Variant(0x103), "BandAlign", Variant(3)},
        {"GapX", Variant("7"), "GapX", Variant(7)},
        {"Tag", Variant("[Page#]"), "tag", Variant("[Page#]")},
        {"Name", Variant("Obj1"), "Name", Variant("Obj1")},
        {"Memo", Variant("a\r\nb"), "Memo", Variant("a\r\nb\r\n")},
        {"Memo", Variant("a\r\nb"), "Memo.Count", Variant(2)},
        {"DataField", Variant("[Table.\"Field\"]"), "DATAFIELD", Variant("[Table.\"Field\"]")},
        {"Visible", Variant(false), "Visible", Variant(false)},
        {"Stretched", Variant(false), "Flags", Variant(0x2344)},
        {"Restrictions", Variant(5), "Restrictions", Variant::Null()},
        {"NoSuchName", Variant(1), "NoSuchName", Variant::Null()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.AssignProperty(c.name, c.value);
        const Variant got = view.QueryProperty(c.queryName);
        EXPECT_TRUE(got.Identical(c.expected)) << got.ToString();
    }
    EXPECT_EQ(view.Visible, 0);
    // Reading DataField from an object without any text lines must give an empty text, not Null
    // and not an index error.
    view.Memo.clear();
    EXPECT_TRUE(view.QueryProperty("DataField").Identical(Variant("")));
}

TEST_F(Properties, ListMethodsOnTheObjectsText)
{
    TfrView view;
    Variant result;
    // Text passed to the list methods is an expression, evaluated before it is used: "1 + 2" adds
    // the line "3", and a literal needs its own quotes inside the string.
    view.CallMethod("MEMO.ADD", Variant("1 + 2"), Variant(), Variant(), result);
    view.CallMethod("MEMO.ADD", Variant("'ABC'"), Variant(), Variant(), result);
    EXPECT_EQ(view.Memo, (StringList{"3", "ABC"}));
    // The search ignores case, so 'abc' finds "ABC" at index 1.
    view.CallMethod("MEMO.INDEXOF", Variant("'abc'"), Variant(), Variant(), result);
    EXPECT_TRUE(result.Identical(Variant(1)));
    // Unlike the list methods, the index property calls get the property name and the index as
    // plain values.
    view.CallMethod("GETINDEXPROPERTY", Variant("LINES"), Variant(0), Variant(), result);
    EXPECT_TRUE(result.IsNull()) << "another property's name leaves the result Null";
    view.CallMethod("GETINDEXPROPERTY", Variant("MEMO"), Variant(0), Variant(), result);
    EXPECT_TRUE(result.Identical(Variant("3")));
    view.CallMethod("SETINDEXPROPERTY", Variant("MEMO"), Variant(1), Variant("x"), result);
    EXPECT_EQ(view.Memo[1], "x");
    // There are two lines, so index 2 is the first one outside the list; setting it must throw and
    // must not append.
    try {
        view.CallMethod("SETINDEXPROPERTY", Variant("MEMO"), Variant(2), Variant("y"), result);
        FAIL();
    } catch (const ListIndexError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (2)");
    }
    // Index 0 holds "3", so the line "x" set above is the one that stays.
    view.CallMethod("MEMO.DELETE", Variant("0"), Variant(), Variant(), result);
    EXPECT_EQ(view.Memo, (StringList{"x"}));
    view.CallMethod("HIDE", Variant(), Variant(), Variant(), result);
    EXPECT_EQ(view.Visible, 0);
    view.CallMethod("SHOW", Variant(), Variant(), Variant(), result);
    // Shown is stored as 0xFFFF and not as 1, so code that compares Visible with a number has to
    // allow for that.
    EXPECT_EQ(view.Visible, 0xFFFF);
    view.CallMethod("MEMO.CLEAR", Variant(), Variant(), Variant(), result);
    EXPECT_TRUE(view.Memo.empty());
}

TEST_F(Properties, ListMethodArgumentsKnowTheNamesOfTheSharedParser)
{
    // The handler is given names in upper case, whatever the case in the expression: "Total"
    // arrives as "TOTAL". For other names it leaves the value as it is.
    engine.SharedParser->OnVariable = [](const std::string& name, Variant& value) {
        if (name == "TOTAL")
            value = Variant(41);
    };
    TfrView view;
    Variant result;
    view.CallMethod("MEMO.ADD", Variant("Total + 1"), Variant(), Variant(), result);
    view.CallMethod("MEMO.ADD", Variant("Total"), Variant(), Variant(), result);
    EXPECT_EQ(view.Memo, (StringList{"42", "41"}));
    // The argument evaluates to the number 41, which is then looked for as text and found in the
    // second line.
    view.CallMethod("MEMO.INDEXOF", Variant("Total"), Variant(), Variant(), result);
    EXPECT_TRUE(result.Identical(Variant(1)));
    // 41 - 41 is 0, so the first line, "42", is deleted.
    view.CallMethod("MEMO.DELETE", Variant("Total - 41"), Variant(), Variant(), result);
    EXPECT_EQ(view.Memo, (StringList{"41"}));
}

TEST_F(Properties, TextObject)
{
    TfrMemoView memo;
    EXPECT_EQ(memo.Flags, 3);
    EXPECT_EQ(memo.Font.Name, "Arial");
    EXPECT_EQ(memo.Font.Charset, 204);
    // With 7 set, turning word break off must clear bit 4 alone and leave 3.
    memo.Flags = 7;
    memo.AssignProperty("wordbreak", Variant(false));
    EXPECT_EQ(memo.Flags, 3);
    // The style is a set of bits, and 3 stands for bold and italic together.
    memo.AssignProperty("Font.Style", Variant(3));
    EXPECT_EQ(memo.Font.Style, font_style::kBold | font_style::kItalic);
    EXPECT_TRUE(memo.QueryProperty("font.style").Identical(Variant(3)));
    memo.AssignProperty("Font.Name", Variant("Courier New"));
    memo.AssignProperty("LineSpacing", Variant(5));
    memo.AssignProperty("RTLReading", Variant(true));
    // Lines and Memo are two names for the same text: the count is read through Lines, and
    // LINES.ADD below appends to Memo.
    memo.Memo = {"a", "b", "c"};
    EXPECT_TRUE(memo.QueryProperty("Lines.Count").Identical(Variant(3)));
    EXPECT_TRUE(memo.QueryProperty("GapX").Identical(Variant(2)));
    EXPECT_TRUE(memo.QueryProperty("Font.Name").Identical(Variant("Courier New")));
    EXPECT_TRUE(memo.QueryProperty("LINESPACING").Identical(Variant(5)));
    EXPECT_TRUE(memo.QueryProperty("RTLReading").Identical(Variant(true)));
    EXPECT_TRUE(memo.QueryProperty("Font").IsNull()) << "designer-only entries are not readable";
    // Text that is not a number raises an error for a numeric property; it is not taken as zero.
    EXPECT_THROW(memo.AssignProperty("LineSpacing", Variant("wide")), ConvertError);
    Variant result;
    memo.CallMethod("LINES.ADD", Variant("'d'"), Variant(), Variant(), result);
    EXPECT_EQ(memo.Memo.back(), "d");
    EXPECT_TRUE(Listed(memo, "Underlines"));
    EXPECT_TRUE(Listed(memo, "Memo.Count"));
}

TEST_F(Properties, StretchableHeightMethod)
{
    TfrLineView line;
    line.Height = 50;
    Variant result;
    // For a line object the height comes back unchanged, as it has no text that could need more
    // room.
    line.CallMethod("CALCHEIGHT", Variant(), Variant(), Variant(), result);
    EXPECT_TRUE(result.Identical(Variant(50)));
    EXPECT_TRUE(Listed(line, "Stretched"));
    TfrSubReportView subreport;
    EXPECT_FALSE(Listed(subreport, "FrameTyp")) << "subreports list no frame";
    EXPECT_TRUE(Listed(subreport, "Memo.Count"));
}

TEST_F(Properties, BandObjectListsByKind)
{
    // The kind of a band decides which properties it lists. Each row names some that must be there
    // and some that belong to other kinds: only kind 5 of these three is expected to list columns,
    // for example.
    const struct {
        int kind;
        std::vector<const char*> listed;
        std::vector<const char*> absent;
    } cases[] = {
        {3, {"OnFirstPage", "OnLastPage", "OnBeforePrint", "EOF"}, {"ChildBand", "PrintChildIfInvisible", "Memo", "FrameTyp"}},
        {5, {"Columns", "ColumnWidth", "ColumnGap", "DataSource", "PrintIfSubsetEmpty", "ChildBand"}, {"Condition", "OnLastPage"}},
        {16, {"Condition", "Master", "RepeatHeader"}, {"Columns"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TfrBandView band;
        // A band keeps its kind in the field that holds the frame type in other objects, which
        // fits with kind 3 having to leave FrameTyp out of its list.
        band.FrameTyp = static_cast<std::uint16_t>(c.kind);
        for (const char* name : c.listed)
            EXPECT_TRUE(Listed(band, name)) << name;
        for (const char* name : c.absent)
            EXPECT_FALSE(Listed(band, name)) << name;
    }
    // Access by name is checked on a band whose kind was not set. The condition is stored in
    // FormatText, and the options are bits of Flags, so setting RepeatHeader must leave exactly
    // 0x70.
    TfrBandView band;
    band.AssignProperty("Condition", Variant("[Group]"));
    band.AssignProperty("RepeatHeader", Variant(true));
    band.AssignProperty("Columns", Variant(3));
    EXPECT_EQ(band.FormatText, "[Group]");
    EXPECT_EQ(band.Flags, 0x70);
    EXPECT_TRUE(band.QueryProperty("columns").Identical(Variant(3)));
    EXPECT_TRUE(band.QueryProperty("OnFirstPage").Identical(Variant(true)));
    EXPECT_TRUE(band.QueryProperty("EOF").IsNull()) << "no run-time band";
}

TEST_F(Properties, PictureObject)
{
    TfrPictureView source;
    source.Picture = {GraphicKind::Bitmap, {'B', 'M'}};
    TfrPictureView target;
    // The variant carries a handle to the source's picture. Assigning it looks up that picture and
    // gives the target an equal one.
    target.AssignProperty("Picture", source.QueryProperty("Picture"));
    EXPECT_EQ(target.Picture, source.Picture);
    // The view exists only inside the lambda, so by the time the handle is used its picture is
    // gone.
    const Variant stale = [] { return TfrPictureView().QueryProperty("PICTURE"); }();
    // The target is emptied first, so that anything copied through the stale handle would be
    // noticed.
    target.Picture = StoredPicture();
    target.AssignProperty("Picture", stale);
    EXPECT_TRUE(target.Picture.Empty()) << "a handle of no living picture is ignored";
    target.AssignProperty("KeepAspect", Variant(false));
    target.AssignProperty("Center", Variant(true));
    // Only the low byte is kept, so 0x102 is stored as 2.
    target.AssignProperty("BlobType", Variant(0x102));
    EXPECT_EQ(target.Flags, 3);
    EXPECT_EQ(target.BlobType, 2);

    Variant result;
    source.CallMethod("LOADFROMFILE", Variant("''"), Variant(), Variant(), result);
    EXPECT_TRUE(source.Picture.Empty());
    QTemporaryDir directory;
    const std::string image = directory.filePath("picture.PNG").toStdString();
    {
        // The file really exists and is closed before loading, so the error expected below
        // concerns its extension and not a file that cannot be opened.
        FileStream file(image, FileStream::Mode::Create);
        file.WriteU8(1);
        file.Close();
    }
    try {
        // The path is wrapped in single quotes because this argument is evaluated as an expression
        // too. The message repeats the extension in the case used in the file name.
        source.CallMethod("LOADFROMFILE", Variant("'" + image + "'"), Variant(), Variant(), result);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown picture file extension (.PNG)");
    }
    EXPECT_TRUE(Listed(source, "BlobType"));
}

TEST_F(Properties, DialogControls)
{
    TfrControl control;
    QWidget widget;
    control.Control = &widget;
    // The widget has to be shown first; otherwise the check that it is hidden would pass without
    // the property doing anything.
    widget.setVisible(true);
    control.AssignProperty("Visible", Variant(false));
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(control.Visible, 0);
    EXPECT_TRUE(Listed(control, "Visible"));
    EXPECT_FALSE(Listed(control, "FillColor"));
    EXPECT_EQ(control.FillColor, kObjectButtonFace);

    TfrNonVisualControl component;
    QObject wrapped;
    // The name of a non-visual component is kept twice, in the object and in the wrapped QObject,
    // and assigning the property has to update both.
    component.Component = &wrapped;
    EXPECT_EQ(component.Width, 28);
    component.AssignProperty("name", Variant("Query1"));
    EXPECT_EQ(wrapped.objectName(), "Query1");
    EXPECT_EQ(component.Name, "Query1");
    EXPECT_TRUE(Listed(component, "Restrictions"));
    EXPECT_FALSE(Listed(component, "Visible"));
    // With nothing wrapped, assigning a property must still work on the object's own field.
    component.Component = nullptr;
    component.AssignProperty("Visible", Variant(false));
    EXPECT_EQ(component.Visible, 0);
}

TEST_F(Properties, UniqueNamesAndDottedPaths)
{
    TfrReport reportComponent;
    TfrReport* report = &reportComponent;
    TfrPages& pages = *report->DesignPages;
    TfrPage& first = pages.Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
    TfrPage& second = pages.Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
    for (const char* name : {"View1", "Memo1", "PAGE"}) {
        first.Objects.push_back(std::make_unique<TfrMemoView>());
        first.Objects.back()->Name = name;
    }
    second.Objects.push_back(std::make_unique<TfrView>());
    second.Objects.back()->Name = "view2";
    engine.ActiveReport = report;

    TfrView generated;
    generated.MakeUniqueName();
    EXPECT_EQ(generated.Name, "View3") << "names are compared ignoring case";
    TfrControl control;
    auto* clash = new QObject(engine.DialogForm.get());
    clash->setObjectName("View3");
    control.MakeUniqueName();
    EXPECT_EQ(control.Name, "View4") << "a control's name must not clash with the dialog form's components";

    TfrMemoView active;
    engine.ActiveObject = &active;
    const struct {
        const char* path;
        TfrObject* target;
        const char* propName;
    } cases[] = {
        {"Memo1.Left", first.Objects[1].get(), "Left"},
        {"page2.Visible", &second, "Visible"},
        {"PAGE.X", first.Objects[2].get(), "X"},
        {"Left", &active, "Left"},
        {"Font.Name", &active, "Font.Name"},
        {"Nothing.X", nullptr, "X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TfrObject* target = nullptr;
        std::string propName;
        ResolvePropertyPath(engine, c.path, target, propName);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(propName, c.propName);
        if (target) {
            EXPECT_FALSE(target->Properties().empty()) << "the target's list is built";
        }
    }
    TfrObject* target = nullptr;
    std::string propName;
    try {
        ResolvePropertyPath(engine, "PAGE1A.Visible", target, propName);
        FAIL();
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "'1A' is not a valid integer value");
    }
    try {
        ResolvePropertyPath(engine, "Page3.Visible", target, propName);
        FAIL();
    } catch (const ListIndexError& error) {
        EXPECT_STREQ(error.what(), "List index out of bounds (2)");
    }
    engine.ActiveReport = nullptr;
    engine.ActiveObject = nullptr;
}

TEST_F(Properties, TextExpansion)
{
    // Stands in for the report's evaluator. Most expressions come back in angle brackets so that
    // the result shows what was passed in; the special names give values with various line breaks,
    // or a value that has brackets itself.
    const auto evaluate = [](const std::string& expression) -> std::string {
        if (expression == "Lines")
            return "1\r\n2";
        if (expression == "Broken")
            return "x\ry\nz\r\n";
        if (expression == "Break")
            return "\r\n";
        if (expression == "Self")
            return "[Self]";
        return "<" + expression + ">";
    };
    // A pair of brackets is matched with its nesting, and the whole inside is handed over once:
    // "[a[b]c]" asks for "a[b]c". A value is not expanded again, or Self, which returns its own
    // brackets, would never come to an end.
    const struct {
        std::string text;
        std::string expanded;
    } brackets[] = {
        {"no brackets", "no brackets"},
        {"[a] and [b]", "<a> and <b>"},
        {"x[Self]y", "x[Self]y"},
        {"[a[b]c]", "<a[b]c>"},
        {"['[x]']", "<'[x]'>"},
    };
    for (const auto& c : brackets) {
        std::string text = c.text;
        TfrView::ExpandBrackets(text, evaluate);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
    TfrMemoView memo;
    memo.Memo = {"a", "", "[Lines]"};
    memo.ExpandText(evaluate);
    EXPECT_EQ(memo.ExpandedMemo, (StringList{"a", "", "1", "2"}));
    // Every break of a value starts a line; a final break and a value that is only a break add one
    // line each, never a stray empty one.
    memo.Memo = {"[Broken]", "[Break]", "b[Broken]", "", "[Lines]c"};
    // Each call builds the expanded text afresh; the lines of the call before must not remain in
    // front of the new ones.
    memo.ExpandText(evaluate);
    // By source line: x, y, z from the first, one empty line from the second, bx, y, z from the
    // third, the empty fourth, then 1 and 2c. Text before a value joins its first line and text
    // after it joins its last.
    EXPECT_EQ(memo.ExpandedMemo, (StringList{"x", "y", "z", "", "bx", "y", "z", "", "1", "2c"}));
    // A long text keeps every line in its place.
    memo.Memo.assign(5000, "[Lines]");
    memo.ExpandText(evaluate);
    // 5000 lines with two each make 10000, so the last pair sits at 9998 and 9999.
    ASSERT_EQ(memo.ExpandedMemo.size(), 10000u);
    EXPECT_EQ(memo.ExpandedMemo[9998], "1");
    EXPECT_EQ(memo.ExpandedMemo[9999], "2");
    // With this flag the text is copied as it stands, brackets included, and the evaluator has no
    // effect on it.
    memo.Flags |= memo_flag::kTextOnly;
    memo.ExpandText(evaluate);
    EXPECT_EQ(memo.ExpandedMemo, memo.Memo);
}
