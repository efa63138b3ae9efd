// The engine's start-up objects, localised tables and texts, and the two control helpers.
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "report/builtin_constants.h"
#include "report/control_helpers.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/report.h"
#include "report/string_table.h"

#include "platform/codepage.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Program texts are held in a single-byte code page while the literals in these tests are UTF-8,
// so texts with Cyrillic letters must be converted before they are compared.
std::string Utf8(const std::string& programText)
{
    return FromProgramText(programText).toStdString();
}

} // namespace

TEST(Locale, TextsByNumber)
{
    // A number may yield an empty string; that is an ordinary answer and raises no error.
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {55007, "Виртуальный принтер"},
        {55008, ""},
        {55337, "204"},
        {55209, "Untitled"},
        {55077, "Report title"},
        {55099, "Нет"},
        {55171, "Нет;Да"},
        {12345, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(ResourceText(c.id)), c.text) << c.id;
}

TEST(Locale, LongTextsAreCutAndTheHookComesFirst)
{
    TfrGlobals engine;
    const StringTable table = StringTable::Parse("# comment\n1\t" + std::string(1500, 'y') + "\n2\ta\\tb\\\\c\\n\n");
    TfrLocale& locale = LocaleObject();
    // The locale keeps only a pointer. The table must outlive its use there, and it is destroyed
    // before the engine, being declared after it.
    locale.Table = &table;
    EXPECT_EQ(ResourceText(1), std::string(1023, 'y')) << "a text from the table is cut at 1023 characters";
    EXPECT_EQ(ResourceText(2), "a\tb\\c\n");
    // The hook answers by filling the string. For other numbers it leaves it empty, which sends
    // the lookup on to the table.
    locale.LocalizeHook = [](int id, std::string& text) {
        if (id == 3)
            text = std::string(2000, 'x');
    };
    EXPECT_EQ(ResourceText(3).size(), 2000u) << "a hook's answer is taken as it is";
    EXPECT_EQ(ResourceText(1).size(), 1023u) << "an empty answer falls back to the table";
    // Drops the hook and the pointer to the local table together. The reference taken above is
    // dead from here on, so the locale is fetched anew.
    engine.LocaleObject.reset();
    EXPECT_FALSE(LocaleObject().LocalizeHook);
    EXPECT_EQ(Utf8(ResourceText(55007)), "Виртуальный принтер");

    // The table belongs to the test and is untouched by the reset.
    ASSERT_NE(table.Find(1), nullptr);
    EXPECT_EQ(*table.Find(2), "a\tb\\c\n");
    EXPECT_EQ(table.Find(3), nullptr);
    // Three malformed tables, each refused as a whole: a key that is no number, a number given
    // twice, and an unknown escape.
    EXPECT_THROW(StringTable::Parse("x\ty\n"), std::runtime_error);
    EXPECT_THROW(StringTable::Parse("1\ta\n1\tb\n"), std::runtime_error);
    EXPECT_THROW(StringTable::Parse("1\ta\\q\n"), std::runtime_error);
}

TEST(Engine, StartUpFillsTablesAndObjects)
{
    // Holds only if each earlier test has destroyed its engine, since the engine is reached
    // globally.
    EXPECT_FALSE(EngineStarted());
    {
        TfrGlobals engine;
        EXPECT_EQ(&Engine(), &engine);
        EXPECT_EQ(engine.DefaultCharset, 204);
        EXPECT_EQ(Utf8(engine.BandKindNames[0]), "Report title");
        EXPECT_EQ(Utf8(engine.BandKindNames[21]), "Child");
        EXPECT_EQ(Utf8(engine.BooleanFormats[3]), "False;True");
        EXPECT_EQ(Utf8(engine.DateFormats[1]), "dd.mm.yyyy");
        EXPECT_EQ(Utf8(engine.TimeFormats[3]), "h:nn");

        const QImage& checker = *engine.CheckerBitmap;
        EXPECT_EQ(checker.size(), QSize(8, 8));
        // The mask drops the alpha byte that pixel() returns. Pixels are white where x + y is even
        // and grey where it is odd.
        EXPECT_EQ(checker.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(checker.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(checker.pixel(1, 0) & 0xFFFFFF, 0xC0C0C0u);
        EXPECT_EQ(engine.MeasureBitmap->size(), QSize(8, 8));
        EXPECT_EQ(engine.DialogForm->objectName(), "DialogForm");
        // Placed off the screen and never shown; it exists as a window without the user seeing it.
        EXPECT_EQ(engine.DialogForm->geometry(), QRect(-100, -100, 10, 10));
        EXPECT_FALSE(engine.DialogForm->isVisible());
    }
    EXPECT_FALSE(EngineStarted());
    // After the engine's destruction, asking for it raises an error and does not hand out a dead
    // object.
    EXPECT_THROW(Engine(), std::logic_error);
}

TEST(Engine, AJobOpenedInsideAnotherGivesTheOuterOneItsReportsBack)
{
    TfrGlobals engine;
    TfrReport outer;
    TfrReport member;
    TfrReport inner;
    {
        TfrJobScope job(engine, outer);
        TfrJobScope::MakeActive(engine, member);
        {
            TfrJobScope nested(engine, inner);
            EXPECT_EQ(engine.TopReport, &inner);
            EXPECT_EQ(engine.ActiveReport, &inner);
        }
        EXPECT_EQ(engine.TopReport, &outer);
        EXPECT_EQ(engine.ActiveReport, &member);
    }
    EXPECT_EQ(engine.TopReport, &outer) << "the outermost job leaves its reports for what follows it";
    EXPECT_EQ(engine.ActiveReport, &member);
}

TEST(Engine, BuiltInConstantsAfterStartUp)
{
    TfrGlobals engine;
    const TfrVariables& constants = *engine.BuiltInConstants;
    EXPECT_TRUE(constants.SortedNames());
    // Lookup ignores case: the table spells this name clTransparent.
    EXPECT_EQ(constants.GetValueByName("cltransparent").ToInteger(), 0x1FFFFFFF);
    EXPECT_EQ(constants.GetValueByName("mb_IconWarning").ToInteger(), 48);
    EXPECT_EQ(constants.GetValueByName("CRLF").ToString(), "\r\n");
    EXPECT_TRUE(constants.GetValueByName("Null").IsNull());
    // Script integers are signed 32-bit, so 0x8000000F comes out as -2147483633; the cast gives
    // the expected value the same wrap.
    EXPECT_EQ(constants.GetValueByName("clBtnFace").ToInteger(), static_cast<std::int32_t>(0x8000000F));
    EXPECT_TRUE(engine.ScriptVariables->SortedNames());
    EXPECT_NE(engine.SharedParser, nullptr);
}

TEST(Engine, BuiltInConstantTableOrder)
{
    const auto& table = BuiltInConstantTable();
    // A linear search that heeds case, unlike the lookup by name in the variables. A missing name
    // throws, so the test fails with that name in the message.
    auto find = [&](const char* name) -> const BuiltInConstant& {
        for (const auto& constant : table)
            if (std::string(constant.Name) == name)
                return constant;
        throw std::runtime_error(std::string("no constant ") + name);
    };
    // The position itself is checked, so inserting a constant earlier in the table breaks this.
    EXPECT_EQ(std::string(table[16].Name), "clTransparent");
    EXPECT_EQ(find("clTransparent").Integer, 0x1FFFFFFF);
    EXPECT_EQ(find("clInfoBk").Integer, 0x80000018);
    EXPECT_EQ(find("mb_IconWarning").Integer, 48);
    EXPECT_EQ(std::string(find("CRLF").Text), "\r\n");
    EXPECT_EQ(find("Null").ValueKind, BuiltInConstant::Kind::Null);
    EXPECT_EQ(find("fsBold").Integer, 2);
}

TEST(ControlHelpers, DeepestControlAt)
{
    // The form is never shown, so isVisible() is false for all its children; being found can
    // depend only on whether a control was hidden explicitly. The form also frees the children
    // made with new.
    QWidget form;
    form.resize(200, 200);
    auto* panel = new QWidget(&form);
    panel->setGeometry(10, 10, 100, 100);
    auto* button = new QPushButton(panel);
    // Relative to the panel: on the form it covers x 15 to 64 and y 15 to 34, so (20, 20) hits it.
    button->setGeometry(5, 5, 50, 20);
    EXPECT_EQ(DeepestControlAt(&form, QPoint(20, 20)), button);
    // Inside the panel but beside its only child: the panel's children miss and no earlier sibling exists.
    EXPECT_EQ(DeepestControlAt(&form, QPoint(100, 100)), nullptr);
    // A hidden button still makes the panel a container, so nothing is found there.
    button->hide();
    EXPECT_EQ(DeepestControlAt(&form, QPoint(20, 20)), nullptr);
    auto* label = new QLabel(&form);
    label->setGeometry(0, 0, 50, 50);
    EXPECT_EQ(DeepestControlAt(&form, QPoint(20, 20)), label) << "the last child is searched first";
    // Outside both children the answer is null, not the form itself.
    EXPECT_EQ(DeepestControlAt(&form, QPoint(150, 150)), nullptr);
}

TEST(ControlHelpers, SetControlsEnabledColoursAndDisables)
{
    QWidget form;
    auto* label = new QLabel(&form);
    auto* edit = new QPushButton(&form);
    SetControlsEnabled({label, edit}, false);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    // A label shows its state by text colour as well, so both the flag and the palette must be put
    // back on enabling.
    EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    SetControlsEnabled({label, edit}, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
}
