#include "building/script/script_compiler.h"

#include "building/script/parser.h"
#include "building/script/script_lexer.h"
#include "platform/char_class.h"
#include "platform/codepage.h"

#include <string_view>

namespace {

constexpr std::size_t kMaxLabels = 101;
// Jump targets of stored scripts are two bytes wide.
constexpr std::size_t kMaxLines = 65536;
// Deeper nesting of statements or brackets is refused rather than running the machine stack out.
constexpr int kMaxNesting = 200;
// Marks a jump whose target is not known yet; lines count from 0, so -1 cannot be a real one.
constexpr std::int32_t kUnresolved = -1;

constexpr const char* kNeedSemicolonOrEnd = "Need \";\" or \"end\" here";
constexpr const char* kNeedThen = "Need \"then\" here";
constexpr const char* kNeedSemicolonOrUntil = "Need \";\" or \"until\" here";
constexpr const char* kNeedDo = "Need \"do\" here";
constexpr const char* kNeedTo = "Need \"to\" here";
constexpr const char* kGotoNeedsNumber = "\"goto\" label must be a number";
constexpr const char* kNeedAssignment = "Need \":=\" here";
constexpr const char* kNeedParenthesis = "Need \")\" here";
constexpr const char* kNeedBracket = "Need \"]\" here";
constexpr const char* kNeedCommaOrParenthesis = "Need \",\" or \")\" here";
constexpr const char* kNeedExpression = "Need an expression here";
constexpr const char* kNeedVariable = "Need a variable here";
constexpr const char* kNeedDigit = "Need a digit after \".\" here";
constexpr const char* kUnterminatedString = "Unterminated string";
constexpr const char* kLatinNames = "Names must begin with a letter from A to Z";
// The numbers in this message and the next two repeat kMaxSourceLength, kMaxLabels and kMaxLines
// as text, so changing a limit means changing its message too.
constexpr const char* kTooLong = "The script is longer than 32000 characters";
constexpr const char* kTooManyLabels = "The script has more than 101 labels";
constexpr const char* kTooManyLines = "The script needs more than 65536 coded lines";
constexpr const char* kTooDeep = "The script is nested too deeply";

// A variable as written: its name and, for name[i], the index text between the brackets.
struct Variable {
    // For a[ i + 1 ] the three texts are "a[ i + 1 ]", "a" and "i + 1"; without an index Text
    // equals Name.
    std::string Text;
    std::string Name;
    std::string Index;
    bool Indexed = false;
};

// A GOTO may stand before its label, so it waits here until the source has been read. Position
// keeps the place of its digits for the error message.
struct PendingGoto {
    std::size_t Line;
    std::string Label; // digits and colon
    std::size_t Position;
};

class ScriptCompiler {
public:
    ScriptCompiler(const StringList& source, const TfrParser& parser) : lexer_(source), parser_(parser) {}

    void Compile();
    TfrCodedScript& Code() { return code_; }
    StringList& Errors() { return errors_; }

private:
    // Counts one level for as long as it lives, so every return path, and an exception from the
    // parser, gives the level back. Statements and expressions share the one counter: level 200 is
    // accepted, 201 refused.
    class Nesting {
    public:
        explicit Nesting(int& depth) : depth_(++depth) {}
        ~Nesting() { --depth_; }
        bool TooDeep() const { return depth_ > kMaxNesting; }

    private:
        int& depth_;
    };

    bool Statement();
    bool Block();
    bool If();
    bool Repeat();
    bool While();
    bool For();
    bool Goto();
    bool LabelOrSimpleStatement();
    bool DefineLabel(std::string label, std::size_t position);
    bool ReadVariable(Variable& variable, bool& found);
    bool VariableStatement(const Variable& variable);

    bool ReadExpression(std::string& text);
    bool Expression();
    bool SimpleExpression();
    bool Term();
    bool Factor();
    bool NameFactor();
    bool Arguments();
    bool Number();

    bool Emit(TfrLineCode code, std::string_view expression = {}, std::string name = {});
    std::int32_t Here() const { return static_cast<std::int32_t>(code_.size()); }
    void ResolveJumps();
    bool Fail(const char* message, std::size_t position);
    bool Fail(const char* message) { return Fail(message, lexer_.Pos()); }
    // The next word must be keyword (given in upper case): steps over it, or fails with message.
    bool ExpectWord(std::string_view keyword, const char* message);

    TfrScriptLexer lexer_;
    const TfrParser& parser_;
    TfrCodedScript code_;
    StringList errors_;
    std::vector<std::pair<std::string, std::int32_t>> labels_;
    std::vector<PendingGoto> gotos_;
    bool failed_ = false;
    int depth_ = 0;
};

void ScriptCompiler::Compile()
{
    if (lexer_.NoSource())
        return;
    if (lexer_.TooLong())
        Fail(kTooLong, TfrScriptLexer::kMaxSourceLength);
    else
        Statement();
    ResolveJumps();
}

bool ScriptCompiler::Fail(const char* message, std::size_t position)
{
    if (!failed_)
        errors_.push_back(lexer_.Location(position) + ": " + message);
    failed_ = true;
    return false;
}

bool ScriptCompiler::ExpectWord(std::string_view keyword, const char* message)
{
    if (lexer_.Word() != keyword)
        return Fail(message);
    lexer_.Advance(keyword.size());
    return true;
}

bool ScriptCompiler::Emit(TfrLineCode code, std::string_view expression, std::string name)
{
    if (code_.size() >= kMaxLines)
        return Fail(kTooManyLines);
    TfrCodedLine& line = code_.emplace_back();
    line.Code = code;
    line.Name = std::move(name);
    if (code == lcJump || code == lcJumpIfZero)
        line.Target = kUnresolved;
    if (code != lcJump)
        line.Expression = parser_.ToPostfix(expression);
    // A bare exit arrives here as "exit(0)" from VariableStatement, so the converted text is
    // compared with that form, letter case ignored.
    line.Exit = code == lcEvaluate && UpperCase1251(line.Expression.Bytes()) == "EXIT(0)";
    return true;
}

// GOTOs find their labels; a label the script does not define is an error. Jumps left open by an
// error go past the end, so that running the lines made so far cannot loop on a missing target.
void ScriptCompiler::ResolveJumps()
{
    for (const PendingGoto& pending : gotos_) {
        std::int32_t& target = code_[pending.Line].Target;
        for (const auto& [label, line] : labels_)
            if (label == pending.Label)
                target = line;
        // The stored label ends in a colon, which the message leaves out. Nothing is added when an
        // earlier error is already listed.
        if (target == kUnresolved)
            Fail(("Label \"" + pending.Label.substr(0, pending.Label.size() - 1) + "\" is not defined").c_str(),
                 pending.Position);
    }
    for (TfrCodedLine& line : code_)
        if (line.Target == kUnresolved)
            line.Target = Here();
}

bool ScriptCompiler::Statement()
{
    const Nesting nesting(depth_);
    if (nesting.TooDeep())
        return Fail(kTooDeep);
    // Word skips blanks but leaves the cursor on the first letter, so each construct method begins
    // by advancing over the length of its own keyword.
    const std::string word = lexer_.Word();
    if (word == "BEGIN")
        return Block();
    if (word == "IF")
        return If();
    if (word == "REPEAT")
        return Repeat();
    if (word == "WHILE")
        return While();
    if (word == "FOR")
        return For();
    if (word == "GOTO")
        return Goto();
    // An empty statement: the word belongs to the enclosing construct.
    if (word == "END" || word == "END;" || word == "UNTIL")
        return true;
    return LabelOrSimpleStatement();
}

bool ScriptCompiler::Block()
{
    lexer_.Advance(5);
    for (;;) {
        if (!Statement())
            return false;
        const std::string word = lexer_.Word();
        // Only the first character is tested, because the next statement may follow the ";"
        // without a blank and is then part of the same word.
        if (!word.empty() && word[0] == ';') {
            lexer_.Advance();
            continue;
        }
        if (word == "END" || word == "END;") {
            // A ";" right after END is left for the enclosing construct.
            lexer_.Advance(3);
            return true;
        }
        return Fail(kNeedSemicolonOrEnd);
    }
}

bool ScriptCompiler::If()
{
    lexer_.Advance(2);
    std::string condition;
    if (!ReadExpression(condition))
        return false;
    if (!ExpectWord("THEN", kNeedThen))
        return false;
    const std::size_t jumpIfZero = code_.size();
    if (!Emit(lcJumpIfZero, condition) || !Statement())
        return false;
    if (lexer_.Word() != "ELSE") {
        code_[jumpIfZero].Target = Here();
        return true;
    }
    lexer_.Advance(4);
    const std::size_t jumpOver = code_.size();
    if (!Emit(lcJump))
        return false;
    code_[jumpIfZero].Target = Here();
    if (!Statement())
        return false;
    code_[jumpOver].Target = Here();
    return true;
}

bool ScriptCompiler::Repeat()
{
    lexer_.Advance(6);
    const std::int32_t loopStart = Here();
    for (;;) {
        if (!Statement())
            return false;
        const std::string word = lexer_.Word();
        if (word == "UNTIL") {
            lexer_.Advance(5);
            break;
        }
        if (word.empty() || word[0] != ';')
            return Fail(kNeedSemicolonOrUntil);
        lexer_.Advance();
    }
    std::string condition;
    if (!ReadExpression(condition) || !Emit(lcJumpIfZero, condition))
        return false;
    code_.back().Target = loopStart;
    return true;
}

bool ScriptCompiler::While()
{
    lexer_.Advance(5);
    const std::int32_t loopStart = Here();
    std::string condition;
    if (!ReadExpression(condition))
        return false;
    if (!ExpectWord("DO", kNeedDo))
        return false;
    if (!Emit(lcJumpIfZero, condition) || !Statement() || !Emit(lcJump))
        return false;
    code_.back().Target = loopStart;
    code_[loopStart].Target = Here();
    return true;
}

// The end is evaluated again on every round; the step is always 1.
bool ScriptCompiler::For()
{
    lexer_.Advance(3);
    Variable variable;
    bool found = false;
    if (!ReadVariable(variable, found))
        return false;
    if (!found)
        return Fail(kNeedVariable);
    if (!VariableStatement(variable))
        return false;
    if (!ExpectWord("TO", kNeedTo))
        return false;
    std::string end;
    if (!ReadExpression(end))
        return false;
    if (!ExpectWord("DO", kNeedDo))
        return false;
    const std::int32_t loopStart = Here();
    if (!Emit(lcJumpIfZero, variable.Text + "<=" + end) || !Statement() ||
        !Emit(lcAssign, variable.Text + "+1", variable.Text) || !Emit(lcJump))
        return false;
    code_.back().Target = loopStart;
    code_[loopStart].Target = Here();
    return true;
}

bool ScriptCompiler::Goto()
{
    lexer_.Advance(4);
    lexer_.SkipBlanks();
    const std::size_t start = lexer_.Pos();
    const std::size_t digits = lexer_.DigitsLength();
    if (digits == 0)
        return Fail(kGotoNeedsNumber);
    // The colon is added so that the text equals what DefineLabel stores: "goto 10" and the label
    // "10:" both give "10:".
    gotos_.push_back({code_.size(), lexer_.Slice(start, start + digits) + ":", start});
    lexer_.Advance(digits);
    return Emit(lcJump);
}

bool ScriptCompiler::LabelOrSimpleStatement()
{
    lexer_.SkipBlanks();
    const std::size_t start = lexer_.Pos();
    const std::size_t digits = lexer_.DigitsLength();
    if (digits > 0 && lexer_.At(start + digits) == ':') {
        // A label stands before the statement it carries, which may carry further labels.
        if (!DefineLabel(lexer_.Slice(start, start + digits + 1), start))
            return false;
        lexer_.SetPos(start + digits + 1);
        return Statement();
    }
    Variable variable;
    bool found = false;
    if (!ReadVariable(variable, found))
        return false;
    if (found)
        return VariableStatement(variable);
    // Only blanks and comments left: an empty line.
    if (lexer_.AtEnd())
        return Emit(lcEvaluate);
    std::string expression;
    return ReadExpression(expression) && Emit(lcEvaluate, expression);
}

// Binds the label to the next line to be emitted. When the statement behind it is empty, as in
// "10: end", that is whatever line follows. Labels compare as text, so 010 and 10 are different
// ones.
bool ScriptCompiler::DefineLabel(std::string label, std::size_t position)
{
    for (const auto& defined : labels_)
        if (defined.first == label)
            return true; // a label defined twice keeps its first line
    if (labels_.size() == kMaxLabels)
        return Fail(kTooManyLabels, position);
    labels_.emplace_back(std::move(label), Here());
    return true;
}

// When "(" comes right after the name (a call) or its index never reaches a "]", what stands here is
// not a variable: found comes back false with the cursor where it started.
bool ScriptCompiler::ReadVariable(Variable& variable, bool& found)
{
    found = false;
    lexer_.SkipBlanks();
    const std::size_t start = lexer_.Pos();
    const std::size_t nameEnd = start + lexer_.NameLength();
    if (nameEnd == start || lexer_.At(nameEnd) == '(')
        return true;
    variable.Name = lexer_.Slice(start, nameEnd);
    variable.Indexed = false;
    lexer_.SetPos(nameEnd);
    if (lexer_.Current() == '[') {
        lexer_.Advance();
        const std::size_t indexStart = lexer_.Pos();
        if (!Expression())
            return false;
        lexer_.SkipBlanks();
        if (lexer_.Current() != ']') {
            lexer_.SetPos(start);
            return true;
        }
        variable.Index = lexer_.Slice(indexStart, lexer_.Pos());
        variable.Indexed = true;
        lexer_.Advance();
    }
    variable.Text = lexer_.Slice(start, lexer_.Pos());
    found = true;
    return true;
}

// After a variable: ";", END or ELSE make it a call without arguments (Memo1.Hide, exit), ":=" an
// assignment; name[i] := x becomes a call of SETARRAY.
bool ScriptCompiler::VariableStatement(const Variable& variable)
{
    const std::string word = lexer_.Word();
    if (word == ";" || word == "END" || word == "ELSE")
        return Emit(lcEvaluate, variable.Text + "(0)");
    // "x:=1" without blanks gives the word ":=1" here, so only the first two characters are
    // compared.
    if (word.compare(0, 2, ":=") != 0)
        return Fail(kNeedAssignment);
    lexer_.Advance(2);
    std::string expression;
    if (!ReadExpression(expression))
        return false;
    if (variable.Indexed)
        return Emit(lcEvaluate, "SETARRAY(" + variable.Name + ", " + variable.Index + ", " + expression + ")");
    return Emit(lcAssign, expression, variable.Text);
}

// The compiler only finds where an expression ends; its text, as written, goes to the parser.
bool ScriptCompiler::ReadExpression(std::string& text)
{
    lexer_.SkipBlanks();
    const std::size_t start = lexer_.Pos();
    if (!Expression())
        return false;
    text = lexer_.Slice(start, lexer_.Pos());
    return true;
}

// Takes one comparison at most: in "a < b < c" the cursor stops at the second "<", which is left
// to the caller.
bool ScriptCompiler::Expression()
{
    const Nesting nesting(depth_);
    if (nesting.TooDeep())
        return Fail(kTooDeep);
    if (!SimpleExpression())
        return false;
    lexer_.SkipBlanks();
    const char c = lexer_.Current();
    const char next = lexer_.At(lexer_.Pos() + 1);
    // The two-character operators are tested first; otherwise "<=" would be taken as "<" and its
    // "=" refused as the start of a value.
    if ((c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '='))
        lexer_.Advance(2);
    else if (c == '<' || c == '=' || c == '>')
        lexer_.Advance();
    else
        return true;
    return SimpleExpression();
}

bool ScriptCompiler::SimpleExpression()
{
    if (!Term())
        return false;
    for (;;) {
        lexer_.SkipBlanks();
        const char c = lexer_.Current();
        if (c == '+' || c == '-')
            lexer_.Advance();
        else if (lexer_.AtKeyword("OR"))
            lexer_.Advance(2);
        else
            return true;
        if (!Term())
            return false;
    }
}

bool ScriptCompiler::Term()
{
    if (!Factor())
        return false;
    for (;;) {
        lexer_.SkipBlanks();
        const char c = lexer_.Current();
        if (c == '*' || c == '/')
            lexer_.Advance();
        else if (lexer_.AtKeyword("AND") || lexer_.AtKeyword("MOD"))
            lexer_.Advance(3);
        else
            return true;
        if (!Factor())
            return false;
    }
}

bool ScriptCompiler::Factor()
{
    lexer_.SkipBlanks();
    const std::size_t start = lexer_.Pos();
    const char c = lexer_.Current();
    if (c == '(') {
        lexer_.Advance();
        if (!Expression())
            return false;
        lexer_.SkipBlanks();
        if (lexer_.Current() != ')')
            return Fail(kNeedParenthesis);
        lexer_.Advance();
        return true;
    }
    if (c == '[') {
        const std::size_t close = lexer_.ClosingBracket();
        if (close == TfrScriptLexer::kNone)
            return Fail(kNeedBracket);
        lexer_.SetPos(close + 1);
        return true;
    }
    if (c == '+' || c == '-') {
        lexer_.Advance();
        return Expression();
    }
    if (lexer_.AtKeyword("NOT")) {
        lexer_.Advance(3);
        return Expression();
    }
    if (lexer_.NameLength() > 0)
        return NameFactor();
    if (IsDigit(c))
        return Number();
    if (c == '\'') {
        const std::size_t end = lexer_.StringEnd();
        if (end == TfrScriptLexer::kNone)
            return Fail(kUnterminatedString, start);
        lexer_.SetPos(end);
        return true;
    }
    return Fail(IsCyrillicLetter(c) ? kLatinNames : kNeedExpression, start);
}

// A variable (with its index), or a call with or without arguments.
bool ScriptCompiler::NameFactor()
{
    const std::size_t start = lexer_.Pos();
    const std::size_t nameEnd = start + lexer_.NameLength();
    Variable variable;
    bool found = false;
    if (!ReadVariable(variable, found))
        return false;
    if (found)
        return true;
    // Steps over the name alone. When an index lacks its "]", the cursor stays on the "[", which
    // is left to whatever reads on.
    lexer_.SetPos(nameEnd);
    return lexer_.Current() == '(' ? Arguments() : true;
}

// Reads at least one expression, so empty parentheses are refused with the message for a missing
// expression.
bool ScriptCompiler::Arguments()
{
    lexer_.Advance();
    for (;;) {
        if (!Expression())
            return false;
        lexer_.SkipBlanks();
        const char c = lexer_.Current();
        lexer_.Advance();
        if (c == ')')
            return true;
        // The cursor has already passed the character, so one is taken off: in "f(1 2)" the error
        // points at the 2.
        if (c != ',')
            return Fail(kNeedCommaOrParenthesis, lexer_.Pos() - 1);
    }
}

// "12.5" is read as digits, point, digits; a point without a digit behind it, as in "12.", is an
// error and not the end of the number.
bool ScriptCompiler::Number()
{
    lexer_.Advance(lexer_.DigitsLength());
    if (lexer_.Current() != '.')
        return true;
    lexer_.Advance();
    const std::size_t decimals = lexer_.DigitsLength();
    if (decimals == 0)
        return Fail(kNeedDigit);
    lexer_.Advance(decimals);
    return true;
}

} // namespace

// Both results are handed over only after Compile returns. When ToPostfix raises, the exception
// passes through and the caller's code and errors keep their former contents.
void CompileScriptSource(const StringList& source, const TfrParser& parser, TfrCodedScript& code,
                         StringList& errors)
{
    ScriptCompiler compiler(source, parser);
    compiler.Compile();
    code = std::move(compiler.Code());
    errors = std::move(compiler.Errors());
}
