#include "building/script/parser.h"

#include "building/script/parser_scan.h"
#include "platform/char_class.h"
#include "platform/codepage.h"
#include "platform/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>

// The evaluator of the postfix form: one pass over its bytes with a value stack per nesting depth.

using namespace parser_scan;

namespace {

// Evaluations nested through callbacks and built-ins (IF, COPY, arrays) deeper than this are refused
// rather than running the machine stack out.
constexpr std::size_t kMaxNesting = 256;

// What a byte of the postfix form starts; a table so the evaluator dispatches with one jump.
enum class PostfixByte : unsigned char {
    Operand,
    Nothing,
    Literal,
    Bracket,
    Binary,
    Unary,
    Digit,
    Plus,
    Minus,
    Times,
    Greater,
    Less,
    Equal,
};

constexpr std::array<PostfixByte, 256> MakePostfixByteTable()
{
    std::array<PostfixByte, 256> table{};
    table[' '] = table[static_cast<unsigned char>(pcUnaryPlus)] = PostfixByte::Nothing;
    table['\''] = PostfixByte::Literal;
    table['['] = PostfixByte::Bracket;
    for (char c : std::initializer_list<char>{'+', '-', '*', '/', '<', '=', '>', pcGreaterEqual, pcLessEqual, pcNotEqual,
                                              pcOr, pcAnd, pcMod})
        table[static_cast<unsigned char>(c)] = PostfixByte::Binary;
    for (char c : std::initializer_list<char>{pcInt, pcFrac, pcNegate, pcStr, pcNot, pcRound})
        table[static_cast<unsigned char>(c)] = PostfixByte::Unary;
    for (char c = '0'; c <= '9'; ++c)
        table[static_cast<unsigned char>(c)] = PostfixByte::Digit;
    // The operators bands use most get their own entry, so two numbers combine without a second dispatch.
    table['+'] = PostfixByte::Plus;
    table['-'] = PostfixByte::Minus;
    table['*'] = PostfixByte::Times;
    table['>'] = PostfixByte::Greater;
    table['<'] = PostfixByte::Less;
    table['='] = PostfixByte::Equal;
    return table;
}

constexpr std::array<PostfixByte, 256> kPostfixByte = MakePostfixByteTable();

// Bytes that may stand in a bracketed name without a nested bracket or a quote.
constexpr std::array<bool, 256> MakePlainNameByteTable()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c != ']' && c != '[' && c != '\'' && c != '"';
    return table;
}

constexpr std::array<bool, 256> kPlainNameByte = MakePlainNameByteTable();

Variant Integer(bool condition)
{
    return Variant(static_cast<std::int32_t>(condition ? 1 : 0));
}

} // namespace

struct TfrParser::Frame {
    std::vector<Variant> values;
    std::string name; // the bracketed name handed to OnVariable
};

TfrParser::TfrParser() = default;
TfrParser::~TfrParser() = default;

// One run of EvaluatePostfix with its own value stack, taken from the parser's pool by nesting depth.
// The pool's slots stay constructed between runs (unused ones hold no text), so pushing is an assignment.
class TfrParser::Evaluation {
public:
    explicit Evaluation(TfrParser& parser) : parser_(parser), settings_(parser.Settings)
    {
        if (parser.depth_ >= kMaxNesting)
            throw EParserError("Expressions nested too deeply");
        if (parser.depth_ == parser.frames_.size())
            parser.frames_.push_back(std::make_unique<Frame>());
        frame_ = parser.frames_[parser.depth_].get();
        data_ = frame_->values.data();
        capacity_ = frame_->values.size();
        ++parser.depth_;
    }
    ~Evaluation()
    {
        while (size_ > 0)
            Pop();
        --parser_.depth_;
    }
    Evaluation(const Evaluation&) = delete;
    Evaluation& operator=(const Evaluation&) = delete;

    Variant Run(std::string_view postfix);

private:
    // The next free slot, holding Null; callbacks write their value straight into it.
    [[gnu::always_inline]] Variant& PushNull()
    {
        Variant& slot = NextSlot();
        slot = Variant::Null();
        return slot;
    }
    [[gnu::always_inline]] void Push(Variant&& value) { NextSlot() = std::move(value); }
    [[gnu::always_inline]] Variant& NextSlot()
    {
        if (size_ == capacity_)
            Grow();
        return data_[size_++];
    }
    void Grow()
    {
        frame_->values.resize(std::max<std::size_t>(16, frame_->values.size() * 2));
        data_ = frame_->values.data();
        capacity_ = frame_->values.size();
    }
    // Slots above the top may keep old numbers; texts are let go at once.
    [[gnu::always_inline]] void Pop()
    {
        if (data_[--size_].IsString())
            data_[size_] = Variant();
    }
    // The two top values are floating-point numbers (the common case of + - * > < =).
    [[gnu::always_inline]] bool BothDoubles() const
    {
        return size_ >= 2 && data_[size_ - 2].Type() == VariantType::Double &&
               data_[size_ - 1].Type() == VariantType::Double;
    }
    // A binary operator: two floating-point numbers combine in place, everything else by the general rules.
    template <typename Operation>
    [[gnu::always_inline]] void Combine(char op, Operation operation)
    {
        if (BothDoubles()) {
            --size_;
            data_[size_ - 1] = operation(data_[size_ - 1].DoubleValue(), data_[size_].DoubleValue());
        } else {
            Binary(op);
        }
    }
    [[gnu::always_inline]] Variant& Slot(std::size_t fromTop) { return data_[size_ - 1 - fromTop]; }
    void NeedOperands(std::size_t count) const
    {
        if (size_ < count)
            throw EParserError("Missing operand in expression");
    }
    // An unassigned callback result counts as no result.
    static void NullIfUnset(Variant& value)
    {
        if (value.IsEmpty())
            value = Variant::Null();
    }

    void Binary(char op);
    void Unary(char op);
    void Operand(std::string_view postfix, std::size_t& i);
    void Function(const std::string& name, std::string_view postfix, std::size_t& i);
    Variant Number(std::string_view text) const;
    Variant Nested(std::string_view text) { return parser_.Evaluate(text); }
    std::string NestedText(std::string_view text) { return Nested(text).ToString(settings_); }

    TfrParser& parser_;
    const FormatSettings& settings_;
    Frame* frame_ = nullptr;
    Variant* data_ = nullptr; // frame_->values.data() and size(), kept at hand
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

namespace {

// Integer and floating-point operands of +, -, *, AND and the comparisons, computed in place: the
// same results as the general rules, without their dispatch. False when the pair is not covered.
bool NumericBinary(char op, Variant& left, const Variant& right)
{
    const VariantType tl = left.Type(), tr = right.Type();
    const bool integers = tl == VariantType::Integer && tr == VariantType::Integer;
    if (!integers && !((tl == VariantType::Double || tl == VariantType::Integer) &&
                       (tr == VariantType::Double || tr == VariantType::Integer)))
        return false;
    const double x = tl == VariantType::Double ? left.DoubleValue() : left.IntegerValue();
    const double y = tr == VariantType::Double ? right.DoubleValue() : right.IntegerValue();
    switch (op) {
    case '+':
        left = integers ? Variant::FromInt64(std::int64_t{left.IntegerValue()} + right.IntegerValue()) : Variant(x + y);
        return true;
    case '-':
        left = integers ? Variant::FromInt64(std::int64_t{left.IntegerValue()} - right.IntegerValue()) : Variant(x - y);
        return true;
    case '*':
    case pcAnd:
        left = integers ? Variant::FromInt64(std::int64_t{left.IntegerValue()} * right.IntegerValue()) : Variant(x * y);
        return true;
    case '<':
        left = Integer(x < y);
        return true;
    case '=':
        left = Integer(x == y);
        return true;
    case '>':
        left = Integer(x > y);
        return true;
    case pcGreaterEqual:
        left = Integer(x >= y);
        return true;
    case pcLessEqual:
        left = Integer(x <= y);
        return true;
    case pcNotEqual:
        left = Integer(!(x == y));
        return true;
    default:
        return false;
    }
}

} // namespace

Variant TfrParser::Evaluation::Run(std::string_view postfix)
{
    std::size_t i = 0;
    while (i < postfix.size()) {
        const char c = postfix[i];
        switch (kPostfixByte[static_cast<unsigned char>(c)]) {
        case PostfixByte::Nothing:
            ++i;
            break;
        case PostfixByte::Literal:
            Push(Variant(Unquote(ReadQuotedStringAt(postfix, i))));
            break;
        case PostfixByte::Bracket: {
            // A plain name closes at the first "]"; anything else takes the full scan.
            std::size_t close = i + 1;
            while (close < postfix.size() && kPlainNameByte[static_cast<unsigned char>(postfix[close])])
                ++close;
            if (close >= postfix.size() || postfix[close] != ']')
                close = ClosingBracketOrThrow(postfix, i);
            Variant& value = PushNull();
            if (parser_.OnVariable) {
                const std::string_view name = postfix.substr(i + 1, close - i - 1);
                std::string& buffer = frame_->name;
                if (buffer != name)
                    buffer.assign(name);
                parser_.OnVariable(buffer, value);
                NullIfUnset(value);
            }
            i = close + 1;
            if (i < postfix.size() && postfix[i] == ' ')
                ++i;
            break;
        }
        case PostfixByte::Plus:
            Combine(c, [](double x, double y) { return Variant(x + y); });
            ++i;
            break;
        case PostfixByte::Minus:
            Combine(c, [](double x, double y) { return Variant(x - y); });
            ++i;
            break;
        case PostfixByte::Times:
            Combine(c, [](double x, double y) { return Variant(x * y); });
            ++i;
            break;
        case PostfixByte::Greater:
            Combine(c, [](double x, double y) { return Integer(x > y); });
            ++i;
            break;
        case PostfixByte::Less:
            Combine(c, [](double x, double y) { return Integer(x < y); });
            ++i;
            break;
        case PostfixByte::Equal:
            Combine(c, [](double x, double y) { return Integer(x == y); });
            ++i;
            break;
        case PostfixByte::Binary:
            Binary(c);
            ++i;
            break;
        case PostfixByte::Unary:
            Unary(c);
            ++i;
            break;
        case PostfixByte::Digit: {
            // Plain digits followed by the blank that ends every number: most numbers of real reports.
            const std::size_t limit = std::min(postfix.size(), i + 15); // 15 digits convert exactly
            std::size_t end = i;
            std::int64_t whole = 0;
            while (end < limit && IsDigit(postfix[end]))
                whole = whole * 10 + (postfix[end++] - '0');
            if (end < postfix.size() && postfix[end] == ' ') {
                Push(Variant(static_cast<double>(whole)));
                i = end + 1;
            } else {
                Operand(postfix, i);
            }
            break;
        }
        case PostfixByte::Operand:
            Operand(postfix, i);
            break;
        }
    }
    // The bottom slot is the result; it starts as the integer 0.
    return size_ == 0 ? Variant(0) : std::move(data_[0]);
}

void TfrParser::Evaluation::Binary(char op)
{
    NeedOperands(2);
    Variant& left = Slot(1);
    const Variant& right = Slot(0);
    if (NumericBinary(op, left, right)) {
        Pop();
        return;
    }
    switch (op) {
    case '+':
        left = VariantAdd(left, right, settings_);
        break;
    case '-':
        left = VariantSubtract(left, right, settings_);
        break;
    case '*':
    case pcAnd: // multiplied: comparisons give 1 or 0, so the product is their "and"
        left = VariantMultiply(left, right, settings_);
        break;
    case '/':
        // Dividing by zero gives the integer 0.
        left = VariantCompare(right, Variant(0), settings_) == 0 ? Variant(0) : VariantDivide(left, right, settings_);
        break;
    case pcOr:
        left = VariantOr(left, right, settings_);
        break;
    case pcMod: {
        if (left.IsEmpty() || right.IsEmpty())
            throw VariantError("Invalid variant operation");
        if (left.IsNull() || right.IsNull()) {
            left = Variant::Null();
            break;
        }
        auto whole = [&](const Variant& v) -> std::int64_t {
            if (v.Type() == VariantType::Integer || v.Type() == VariantType::Boolean)
                return v.ToInteger(settings_);
            return RoundHalfEven(v.ToDouble(settings_));
        };
        const std::int64_t x = whole(left), y = whole(right);
        // In 64 bits, so values beyond 32 bits keep their remainder; MOD 0 gives 0 like "/".
        left = Variant::FromInt64(y == 0 || y == -1 ? 0 : x % y);
        break;
    }
    default: {
        const std::partial_ordering order = VariantCompare(left, right, settings_);
        bool holds = false;
        switch (op) {
        case '<':
            holds = order < 0;
            break;
        case '=':
            holds = order == 0;
            break;
        case '>':
            holds = order > 0;
            break;
        case pcGreaterEqual:
            holds = order >= 0;
            break;
        case pcLessEqual:
            holds = order <= 0;
            break;
        default: // pcNotEqual
            holds = order != 0;
            break;
        }
        left = Integer(holds);
        break;
    }
    }
    Pop();
}

void TfrParser::Evaluation::Unary(char op)
{
    NeedOperands(1);
    Variant& top = Slot(0);
    switch (op) {
    case pcNegate:
        top = VariantNegate(top, settings_);
        break;
    case pcInt:
    case pcFrac: {
        double value = top.ToDouble(settings_);
        const double nearest = RoundHalfEvenValue(value);
        // Snap values that are whole but for representation error (2.99999999999 is 3).
        if (std::fabs(value - nearest) < 1e-10)
            value = nearest;
        const double whole = std::trunc(value);
        top = Variant(op == pcInt ? whole : value - whole);
        break;
    }
    case pcRound: {
        const double rounded = RoundHalfEvenValue(top.ToDouble(settings_));
        // Beyond 32 bits the result stays floating-point instead of wrapping.
        if (rounded >= -2147483648.0 && rounded <= 2147483647.0)
            top = Variant(static_cast<std::int32_t>(rounded));
        else
            top = Variant(rounded);
        break;
    }
    case pcStr:
        top = Variant(top.IsNull() ? std::string() : top.ToString(settings_));
        break;
    case pcNot:
        top = Integer(VariantCompare(top, Variant(0), settings_) == 0);
        break;
    default:
        break;
    }
}

Variant TfrParser::Evaluation::Number(std::string_view text) const
{
    // Plain digits are most numbers in practice; up to 15 of them convert exactly.
    if (text.size() <= 15) {
        double value = 0;
        std::size_t k = 0;
        while (k < text.size() && IsDigit(text[k]))
            value = value * 10 + (text[k++] - '0');
        if (k == text.size())
            return Variant(value);
    }
    // Both "," and "." stand for the decimal separator, whatever the settings say.
    std::string local(text);
    for (char& c : local)
        if (c == ',' || c == '.')
            c = settings_.DecimalSeparator;
    return Variant(StrToFloat(local, settings_));
}

void TfrParser::Evaluation::Operand(std::string_view postfix, std::size_t& i)
{
    const std::size_t begin = i;
    const std::string_view name = ReadIdentifierAt(postfix, i);
    const char next = i < postfix.size() ? postfix[i] : 0;
    if (name.empty()) {
        // An unmatched "(" left at the end of the postfix reads as a call without its ")".
        if (next == '(')
            Function(std::string(), postfix, i);
        else if (i == begin)
            throw EParserError("Unexpected character in expression");
        return;
    }
    if (StartsNumber(name[0])) {
        Push(Number(name));
        return;
    }
    if (SameText1251(name, "TRUE") || SameText1251(name, "FALSE")) {
        Push(Variant(SameText1251(name, "TRUE")));
        return;
    }
    if (next == '[') {
        const std::size_t close = ClosingBracketOrThrow(postfix, i);
        std::string call = "GETARRAY(";
        call.append(name);
        call += ", ";
        call.append(postfix.substr(i + 1, close - i - 1));
        call += ')';
        i = close + 1;
        Push(Nested(call));
        return;
    }
    if (next == '(') {
        Function(UpperCase1251(name), postfix, i);
        return;
    }
    Variant& value = PushNull();
    if (parser_.OnVariable) {
        parser_.OnVariable(UpperCase1251(name), value);
        NullIfUnset(value);
    }
}

void TfrParser::Evaluation::Function(const std::string& name, std::string_view postfix, std::size_t& i)
{
    std::string parameters[3];
    ReadParametersAt(postfix, i, parameters);
    if (name == "COPY") {
        const std::string text = NestedText(parameters[0]);
        const std::int64_t start = std::max(Variant(NestedText(parameters[1])).ToInteger(settings_), 1);
        const std::int64_t count = Variant(NestedText(parameters[2])).ToInteger(settings_);
        if (count <= 0 || start > static_cast<std::int64_t>(text.size()))
            Push(Variant(std::string()));
        else
            Push(Variant(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count))));
    } else if (name == "IF") {
        const double condition = Variant(NestedText(parameters[0])).ToDouble(settings_);
        Push(Nested(std::trunc(condition) != 0 ? parameters[1] : parameters[2]));
    } else if (name == "STRTODATE") {
        Push(Variant::FromDateTime(StrToDate(NestedText(parameters[0]), settings_)));
    } else if (name == "STRTOTIME") {
        Push(Variant::FromDateTime(StrToTime(NestedText(parameters[0]), settings_)));
    } else {
        const Variant p1(parameters[0]), p2(parameters[1]), p3(parameters[2]);
        Variant& value = PushNull();
        if (parser_.OnFunctionCall) {
            parser_.OnFunctionCall(name, p1, p2, p3, value);
            NullIfUnset(value);
        }
    }
}

Variant TfrParser::EvaluatePostfix(const TfrPostfix& postfix)
{
    Evaluation evaluation(*this);
    return evaluation.Run(postfix.Bytes());
}

Variant TfrParser::Evaluate(std::string_view text)
{
    return EvaluatePostfix(ToPostfix(text));
}
