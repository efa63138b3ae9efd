// The script runner: jumps, conditions, EXIT, errors, nested runs and cancelling a run that loops.
#include "building/script/interpreter.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An interpreter whose variables live in a map under upper-case names (the parser upper-cases the
// names it reads); stores and calls are recorded, and RUN runs another script on the same interpreter.
class RecordingInterpreter : public TfrInterpretator {
public:
    // A name not yet stored leaves value as the caller passed it. The lookup takes the name as
    // given, so it finds a variable only under its upper-case key.
    void FetchIdentifier(const std::string& name, Variant& value) override
    {
        const auto found = variables.find(name);
        if (found != variables.end())
            value = found->second;
    }
    // The list keeps the name as the script spells it, so tests expect "y" or "inner", while the
    // map key is upper-cased to match what FetchIdentifier is asked for.
    void StoreIdentifier(const std::string& name, const Variant& value) override
    {
        stores.push_back(name);
        variables[UpperCase1251(name)] = value;
    }
    // Only the name and the first parameter are recorded, and val is left as passed. RUN starts
    // the inner script while the outer RunScript is still on the stack, so inner must be compiled
    // beforehand.
    void CallFunction(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                      Variant& val) override
    {
        calls.push_back(name + "(" + p1.ToString() + ")");
        if (name == "RUN")
            RunScript(inner);
    }
    // Polls are counted from 1, so the default cancelAtPoll of -1 is not met and the run goes on;
    // a value of 3 cancels at the third poll.
    bool RunCancelled() override
    {
        ++polls;
        return polls == cancelAtPoll;
    }

    // The assertion returns from this helper alone: after a compile error the script is not run,
    // but the calling test continues with its own checks.
    void CompileAndRun(const std::string& source)
    {
        TfrCodedScript code;
        StringList errors;
        CompileScript({source}, code, errors);
        ASSERT_EQ(errors, StringList{}) << source;
        RunScript(code);
    }

    std::map<std::string, Variant> variables;
    std::vector<std::string> stores;
    std::vector<std::string> calls;
    TfrCodedScript inner;
    int polls = 0;
    int cancelAtPoll = -1;
};

// Builds one coded line by hand, without the compiler. The target is a zero-based index into the
// script, so 2 means the third line.
TfrCodedLine Line(TfrLineCode code, std::int32_t target, const char* name, const char* expression)
{
    TfrCodedLine line;
    line.Code = code;
    line.Target = target;
    line.Name = name;
    line.Expression = TfrParser().ToPostfix(expression);
    return line;
}

} // namespace

TEST(ScriptRunner, JumpsAndTheConditionsThatTakeThem)
{
    RecordingInterpreter interpreter;
    interpreter.RunScript({Line(lcJumpIfZero, 2, "", "0"), Line(lcAssign, 0, "x", "1"), Line(lcAssign, 0, "y", "2")});
    EXPECT_EQ(interpreter.stores, (std::vector<std::string>{"y"}));

    // Target 2 is one past the last of the two lines, so a jump taken ends the run with nothing
    // stored. An empty store list therefore shows that the condition counted as zero.
    const struct {
        const char* condition;
        bool jumps;
    } cases[] = {
        {"FALSE", true}, {"0", true},   {"0.0", true},   {"1 - 1", true},
        {"TRUE", false}, {"1", false},  {"'1'", false},  {"2 > 1", false},
    };
    for (const auto& c : cases) {
        RecordingInterpreter run;
        run.RunScript({Line(lcJumpIfZero, 2, "", c.condition), Line(lcAssign, 0, "then", "1")});
        EXPECT_EQ(run.stores.empty(), c.jumps) << c.condition;
    }

    RecordingInterpreter pastTheEnd;
    pastTheEnd.RunScript({Line(lcJump, 40000, "", ""), Line(lcAssign, 0, "x", "1")});
    pastTheEnd.RunScript({Line(lcJumpIfZero, -1, "", "0"), Line(lcAssign, 0, "x", "1")});
    EXPECT_TRUE(pastTheEnd.stores.empty()) << "a jump past the end ends the run without error";
}

TEST(ScriptRunner, CompiledLoopsExitAndCalls)
{
    RecordingInterpreter interpreter;
    // The sum of 1 to 10 is 55 and the for variable is left one past its limit, at 11. The goto
    // loop takes k through 2, 4, 6 and 8, and the repeat loop counts it back to 0.
    interpreter.CompileAndRun("begin s := 0; for i := 1 to 10 do s := s + i; "
                              "n := 0; while n < 3 do n := n + 1; "
                              "k := 0; 5: k := k + 2; if k < 7 then goto 5; "
                              "repeat k := k - 1 until k = 0 end");
    EXPECT_EQ(interpreter.variables["S"].ToString(), "55");
    EXPECT_EQ(interpreter.variables["I"].ToString(), "11");
    EXPECT_EQ(interpreter.variables["N"].ToString(), "3");
    EXPECT_EQ(interpreter.variables["K"].ToString(), "0");

    RecordingInterpreter exits;
    // A call without parameters is passed on with 0, as MEMO1.HIDE(0) shows. exit(1) is recorded
    // like other calls, while the bare Exit leaves no record.
    exits.CompileAndRun("begin a := 1; Memo1.Hide; exit(1); Exit; b := 2 end");
    EXPECT_EQ(exits.stores, (std::vector<std::string>{"a"})) << "EXIT(0) in any case ends the run";
    EXPECT_EQ(exits.calls, (std::vector<std::string>{"MEMO1.HIDE(0)", "EXIT(1)"}));
}

TEST(ScriptRunner, AnErrorEndsTheRunAndReachesTheCaller)
{
    RecordingInterpreter interpreter;
    TfrCodedScript code;
    StringList errors;
    // Multiplying the text fails only when its line runs, so x is already stored and stays stored,
    // and z is not reached.
    interpreter.CompileScript({"begin x := 1; y := 'abc' * 2; z := 3 end"}, code, errors);
    EXPECT_THROW(interpreter.RunScript(code), std::exception);
    EXPECT_EQ(interpreter.stores, (std::vector<std::string>{"x"}));
}

TEST(ScriptRunner, RunsNestWithTheirOwnLineIndex)
{
    RecordingInterpreter interpreter;
    StringList errors;
    // The false condition makes the inner run jump to its own end. If that moved the outer run's
    // index too, b := 3 would be lost or the else branch taken.
    interpreter.CompileScript({"begin inner := 1; if 0 then inner := 2 end"}, interpreter.inner, errors);
    interpreter.CompileAndRun("begin a := 1; if 1 then RUN(0) else a := 2; b := 3 end");
    EXPECT_EQ(interpreter.stores, (std::vector<std::string>{"a", "inner", "b"}));
}

TEST(ScriptRunner, ALoopThatNeverEndsIsCancelledAtAPoll)
{
    RecordingInterpreter interpreter;
    interpreter.cancelAtPoll = 3;
    interpreter.CompileAndRun("begin x := 0; while 1 do x := x + 1 end");
    EXPECT_EQ(interpreter.polls, 3);
    // The third poll ends the run before line 3 * 4096 would run: x := 0, then rounds of three lines
    // (condition, x := x + 1, jump back) until 12287 lines have run.
    EXPECT_EQ(3 * TfrInterpretator::kLinesBetweenPolls, 12288);
    // Of the 12287 lines, one is x := 0. The remaining 12286 are 4095 full rounds and one more
    // condition, so the addition ran 4095 times.
    EXPECT_EQ(interpreter.variables["X"].ToInteger(), 4095);
}
