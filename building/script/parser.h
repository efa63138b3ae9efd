#pragma once
// The expression evaluator of the report language. ToPostfix turns infix text into the postfix form
// once; EvaluatePostfix computes it as often as needed, straight from its bytes. The parser knows no
// names: identifiers go to OnVariable, functions it does not compute itself to OnFunctionCall.
// Its stages: the readers of expression text in parser_scan.cpp, the infix-to-postfix step in
// parser_postfix.cpp, the evaluator in parser_eval.cpp.
#include "platform/format.h"
#include "platform/talwick_error.h"
#include "platform/variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Errors of the expression language (an unclosed call has an empty message, as stored reports show it).
class EParserError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// One-byte operator codes of the postfix form. Code 8 is not used.
enum TfrPostfixCode : char {
    pcGreaterEqual = 1,
    pcLessEqual = 2,
    pcNotEqual = 3,
    pcOr = 4,
    pcAnd = 5,
    pcInt = 6,
    pcFrac = 7,
    pcNegate = 9,
    pcUnaryPlus = 10,
    pcStr = 11,
    pcNot = 12,
    pcMod = 13,
    pcRound = 14,
};

// The postfix form: operands as text, each but a function call followed by a blank, and one-byte
// operators. Its bytes include 9, 10 and 13, so it is kept as bytes and never split or joined as text.
class TfrPostfix {
public:
    TfrPostfix() = default;
    explicit TfrPostfix(std::string bytes) : bytes_(std::move(bytes)) {}
    const std::string& Bytes() const { return bytes_; }
    bool Empty() const { return bytes_.empty(); }
    bool operator==(const TfrPostfix&) const = default;

private:
    std::string bytes_;
};

// (Name, var Value): the value of an identifier. Value arrives as Null.
using TfrVariableEvent = std::function<void(const std::string& name, Variant& value)>;
// (Name, p1, p2, p3, var Val): a function call with its parameter texts, unevaluated. Val arrives as Null.
using TFunctionEvent =
    std::function<void(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3, Variant& val)>;

class TfrParser {
public:
    TfrVariableEvent OnVariable;
    TFunctionEvent OnFunctionCall;
    // Decimal separator, dates and value texts used by the conversions.
    FormatSettings Settings = DefaultFormatSettings();

    // EvaluatePostfix(ToPostfix(text)).
    Variant Evaluate(std::string_view text);
    TfrPostfix ToPostfix(std::string_view text) const;
    // Callbacks may evaluate further expressions on this parser; every evaluation has its own stack.
    Variant EvaluatePostfix(const TfrPostfix& postfix);

    // Readers shared with the function-call splitters; positions are 1-based.
    // Skips characters up to the blank, then reads up to a delimiter (CR, blank, ( ) * + - / < = > [);
    // double-quoted parts may hold delimiters. Pos ends at the delimiter or one past the end.
    static std::string ReadIdentifier(std::string_view text, int& pos);
    // Pos at an opening single quote: the literal as written, quotes included; Pos one past its end.
    static std::string ReadQuotedString(std::string_view text, int& pos);
    // Pos at "(": the parameter texts as written, split at the commas of depth 1 (absent ones empty);
    // Pos one past the matching ")". Raises EParserError for a missing ")" or a fourth parameter.
    static void ReadParameters(std::string_view text, int& pos, std::string& p1, std::string& p2, std::string& p3);

    TfrParser();
    ~TfrParser();
    TfrParser(const TfrParser&) = delete;
    TfrParser& operator=(const TfrParser&) = delete;

private:
    class Evaluation;
    friend class Evaluation;
    struct Frame;

    // One frame per nesting depth, kept between evaluations so they allocate nothing once warm.
    std::vector<std::unique_ptr<Frame>> frames_;
    std::size_t depth_ = 0;
};

// Binding of an operator: smaller binds tighter; "(" is 5, so no operator moves it.
int OperatorPriority(char c);

// At a "[" at Start (1-based), the text up to its matching "]" (nested brackets counted, brackets in
// single- or double-quoted parts not), with Finish at the "]". Otherwise, and for a "[" that is never
// closed, "" with Finish = Start.
std::string ExtractBracketed(std::string_view text, int& start, int& finish);
