// The report's interpreter: where assignments go (script variables, the dictionary, the special
// names, object properties), reads and calls through the shared parser, and cancelling a long run.
#include "building/engine_start.h"
#include "building/report_interpreter.h"
#include "building/script/variables.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/report.h"

#include <gtest/gtest.h>

namespace {

// Runs small scripts against a real engine and report, with the interpreter's hooks replaced by
// recorders. The constructor makes a page with one memo, activates page and report, and points the
// hooks at the fixture's fields; Run then compiles one source line and executes it. A test looks
// for the effect where the assignment should have landed: in the memo, in a recorder or among the
// engine's script variables. The fixture is rebuilt for each test, but within a test variables and
// counters carry over from one Run to the next.
class ReportInterpreter : public ::testing::Test {
protected:
    ReportInterpreter()
    {
        TfrPage& page = report.DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        page.Objects.push_back(std::make_unique<TfrMemoView>());
        memo = page.Objects.back().get();
        memo->Name = "Memo1";
        engine.ActiveReport = &report;
        engine.ActivePage = &page;
        interpreter.Hooks.SetCurY = [this](std::int32_t y) { curY = y; };
        interpreter.Hooks.ShowProgressText = [this](const std::string& text) { progress.push_back(text); };
        interpreter.Hooks.ProcessMessages = [this] { ++messageRounds; };
        interpreter.Hooks.StoreDictionaryVariable = [this](const std::string& name, const Variant& value) {
            // Returning false says that the dictionary does not know the name, and the assignment
            // then goes on to become a script variable. Only "Price" is kept here.
            if (name != "Price")
                return false;
            dictionaryValue = value;
            return true;
        };
        interpreter.Hooks.SetModalResult = [this](TfrPage&, std::int32_t result) { modalResult = result; };
    }
    ~ReportInterpreter() override
    {
        // The report is declared after the engine and so is destroyed before it; clearing these
        // pointers keeps the engine from holding a report and a page that are gone.
        engine.ActiveReport = nullptr;
        engine.ActivePage = nullptr;
    }

    void Run(const std::string& source)
    {
        TfrCodedScript code;
        StringList errors;
        interpreter.CompileScript({source}, code, errors);
        // A failed assertion returns from Run alone: the script is not executed, but the calling
        // test goes on.
        ASSERT_EQ(errors, StringList{}) << source;
        interpreter.RunScript(code);
    }

    Variant ScriptVariable(const std::string& name) { return engine.ScriptVariables->GetValueByName(name); }

    TfrGlobals engine;
    TfrReport report;
    TfrView* memo = nullptr;
    TInterpretator interpreter{engine};
    // Starts at -1, a value none of the scripts assigns, so an untouched hook can be told from one
    // that was called. The same holds for modalResult.
    int curY = -1;
    std::vector<std::string> progress;
    int messageRounds = 0;
    Variant dictionaryValue;
    int modalResult = -1;
};

} // namespace

TEST_F(ReportInterpreter, AssignmentsReachPropertiesOrBecomeScriptVariables)
{
    Run("begin Memo1.Visible := False; Memo1.NoSuchProperty := 1; Memo1.Left := 7 + 3 end");
    EXPECT_EQ(memo->Visible, 0) << "the object is hidden through its property";
    EXPECT_EQ(ScriptVariable("Memo1.NoSuchProperty").ToString(), "1");
    EXPECT_EQ(ScriptVariable("Memo1.Visible").IsNull(), true) << "a property assignment makes no variable";
    EXPECT_EQ(memo->QueryProperty("Left").ToString(), "10");

    engine.ActiveObject = memo;
    Run("Visible := True");
    EXPECT_NE(memo->Visible, 0) << "a plain name is a property of the active object";
    engine.ActiveObject = nullptr;

    Run("Total := 1");
    Run("begin TOTAL := 2; Price := 9 end");
    // The two are Memo1.NoSuchProperty from the first script and Total. Price went to the
    // dictionary and Visible to the memo, so neither is counted.
    EXPECT_EQ(engine.ScriptVariables->Count(), 2);
    EXPECT_EQ(engine.ScriptVariables->GetNameByIndex(1), "Total") << "one variable, named as first assigned";
    EXPECT_EQ(ScriptVariable("Total").ToString(), "2");
    EXPECT_EQ(dictionaryValue.ToString(), "9") << "a name the dictionary resolves is stored there";
}

TEST_F(ReportInterpreter, SpecialNames)
{
    Run("begin CURY := 100; progress := 'Step ' + '2'; ModalResult := 1 end");
    EXPECT_EQ(curY, 100);
    EXPECT_EQ(progress, (std::vector<std::string>{"Step 2"}));
    EXPECT_EQ(messageRounds, 1) << "messages run once so the text shows";
    EXPECT_EQ(modalResult, -1) << "MODALRESULT outside a dialog page does nothing";
    EXPECT_EQ(engine.ScriptVariables->Count(), 0);

    engine.ActivePage->PageKind = ptDialog;
    Run("ModalResult := 2");
    EXPECT_EQ(modalResult, 2);

    // A PROGRESS that the message round itself assigns shows its text without another round inside.
    interpreter.Hooks.ProcessMessages = [this] {
        // Without a guard this would never end, as each round assigns PROGRESS again. Expected
        // instead: "outer" is shown, one round raises the count from 1 to 2, and "inner" is shown
        // inside it with no third round.
        ++messageRounds;
        Run("PROGRESS := 'inner'");
    };
    Run("PROGRESS := 'outer'");
    EXPECT_EQ(progress, (std::vector<std::string>{"Step 2", "outer", "inner"}));
    EXPECT_EQ(messageRounds, 2);

    // The variable has to exist beforehand; otherwise CURY would reach the hook, as in the first
    // script of this test. The lookup ignores case, so CurY and CURY are the same variable.
    engine.ScriptVariables->SetValueByName("CurY", Variant(0));
    Run("CURY := 5");
    EXPECT_EQ(curY, 100) << "a script variable of the name shadows the special name";
    EXPECT_EQ(ScriptVariable("CURY").ToString(), "5");
}

TEST_F(ReportInterpreter, ReadsAndCallsGoThroughTheSharedParser)
{
    Run("begin a := Unset; b := Nothing(1) end");
    EXPECT_TRUE(ScriptVariable("a").IsNull()) << "with no callbacks set, reads give nothing";
    EXPECT_TRUE(ScriptVariable("b").IsNull());

    std::vector<std::string> calls;
    // Names arrive in upper case, hence the comparison with "PRICE" for a script that says Price.
    engine.SharedParser->OnVariable = [](const std::string& name, Variant& value) {
        value = Variant(name == "PRICE" ? 4 : 0);
    };
    engine.SharedParser->OnFunctionCall = [&calls](const std::string& name, const Variant& p1, const Variant&,
                                                   const Variant&, Variant& val) {
        calls.push_back(name + "(" + p1.ToString() + ")");
        val = Variant(10);
    };
    // Price gives 4 and Twice returns 10, so x is 4 * 2 + 10 = 18. The function receives its
    // argument as the unevaluated text "[Price]", and MyProc, called without arguments, receives
    // "0".
    Run("begin x := Price * 2 + Twice([Price]); MyProc end");
    EXPECT_EQ(ScriptVariable("x").ToString(), "18");
    EXPECT_EQ(calls, (std::vector<std::string>{"TWICE([Price])", "MYPROC(0)"}));
    // The function callback refers to the local list calls, while the engine lives on until the
    // fixture is destroyed, so it is removed before the list goes out of scope.
    engine.SharedParser->OnVariable = nullptr;
    engine.SharedParser->OnFunctionCall = nullptr;
}

TEST_F(ReportInterpreter, TerminatingTheReportEndsALoopThatNeverEnds)
{
    interpreter.Hooks.ProcessMessages = [this] {
        // The loop has no exit of its own, so the interpreter has to process messages while it
        // runs and look at Terminated afterwards. The second round sets the flag, and a count of 2
        // shows that no further round followed.
        if (++messageRounds == 2)
            report.Terminated = true;
    };
    Run("while 1 do x := 1");
    EXPECT_EQ(messageRounds, 2);
}

TEST(BuildingEngineStart, PutsTheReportsInterpreterInTheEngine)
{
    TfrGlobals engine;
    ASSERT_NE(engine.SharedInterpreter, nullptr);
    // A new engine already has an interpreter, but not the report's own; the start replaces it,
    // which is why the pointer is fetched again below.
    EXPECT_EQ(dynamic_cast<TInterpretator*>(engine.SharedInterpreter.get()), nullptr);
    StartBuildingEngine(engine);
    auto* interpreter = dynamic_cast<TInterpretator*>(engine.SharedInterpreter.get());
    ASSERT_NE(interpreter, nullptr);
    EXPECT_TRUE(interpreter->Hooks.ProcessMessages);
}
