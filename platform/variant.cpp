/*
 * Converts, combines and compares values that carry their type at run time. Texts live in a
 * shared, reference-counted block, while the other types sit directly in the payload. Binary
 * operations test the operand types in a fixed order, so the first matching rule decides both how
 * the operands are converted and what type results. An Empty operand raises an error there, and
 * Null passes through arithmetic but sorts below other values in a comparison. Conversions that
 * cannot succeed raise VariantError or ConvertError.
 */
#include "platform/variant.h"

#include "platform/rounding.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

// Shared by the variants that hold the same text. The count starts at 1 for the variant that
// creates the block, and the release that takes it to zero deletes it.
struct Variant::Text {
    std::atomic<int> references{1};
    std::string value;
};

namespace {

// Currency is a 64-bit count of ten-thousandths: 1.25 is held as 12500.
constexpr std::int64_t kCurrencyScale = 10000;

[[noreturn]] void ThrowInvalidOperation()
{
    throw VariantError("Invalid variant operation");
}

[[noreturn]] void ThrowCannotConvert(VariantType from, VariantType to)
{
    throw VariantError(std::string("Could not convert variant of type (") + VariantTypeName(from) + ") into type (" +
                       VariantTypeName(to) + ")");
}

[[noreturn]] void ThrowOverflow(VariantType from, VariantType to)
{
    throw VariantError(std::string("Overflow while converting variant of type (") + VariantTypeName(from) +
                       ") into type (" + VariantTypeName(to) + ")");
}

// The texts True and False, in any letter case, stand for the Booleans wherever a text becomes a value.
bool BooleanText(const std::string& text, bool& value)
{
    // The word must be in lower case: setting bit 0x20 lowers the text's letters, not the word's.
    // The length is compared first, which keeps the indexing in range.
    auto same = [&](const char* word) {
        const std::size_t length = std::strlen(word);
        if (text.size() != length)
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if ((text[i] | 0x20) != word[i])
                return false;
        return true;
    };
    if (same("true"))
        value = true;
    else if (same("false"))
        value = false;
    else
        return false;
    return true;
}

bool IsIntegerLike(VariantType type)
{
    return type == VariantType::Integer || type == VariantType::Boolean;
}

// True counts as -1 and False as 0, as in the numeric conversions below. Callers make sure the
// type is Integer or Boolean.
std::int64_t IntegerLikeValue(const Variant& v)
{
    return v.Type() == VariantType::Boolean ? (v.BooleanValue() ? -1 : 0) : v.IntegerValue();
}

// Scales and rounds to four decimals: 1.23456 becomes 12345.6 and then 12346. The type passed as
// from serves just the error message.
std::int64_t DoubleToCurrency(double value, VariantType from)
{
    const double scaled = RoundHalfEvenValue(value * kCurrencyScale);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The upper bound is excluded because 2^63 does not fit the result.
    if (!(scaled > -9223372036854775808.0 && scaled < 9223372036854775808.0))
        ThrowOverflow(from, VariantType::Currency);
    return static_cast<std::int64_t>(scaled);
}

enum class Operation { Add, Subtract, Multiply };

// Works on scaled values. Sums and differences keep the scale, but a product carries it twice and
// is divided by it once: 1.5 * 2.25 is 15000 * 22500 = 337500000, giving 33750, or 3.375.
Variant CurrencyArithmetic(Operation operation, std::int64_t x, std::int64_t y)
{
    std::int64_t result = 0;
    bool overflow = false;
    switch (operation) {
    case Operation::Add:
        overflow = __builtin_add_overflow(x, y, &result);
        break;
    case Operation::Subtract:
        overflow = __builtin_sub_overflow(x, y, &result);
        break;
    case Operation::Multiply: {
        // 128 bits hold the product of two 64-bit values, so overflow is judged on the rounded
        // quotient and not on the raw product.
        const __int128 product = static_cast<__int128>(x) * y;
        __int128 quotient = product / kCurrencyScale;
        const __int128 remainder = product % kCurrencyScale;
        // Halves to even, like every rounding of the platform's currency.
        const __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
        // Division truncates toward zero, so rounding steps away from zero. A product of 5000 is a
        // tie with quotient 0, which is even and stays; 15000 is a tie with quotient 1 and becomes
        // 2; -15000 becomes -2.
        if (twice > kCurrencyScale || (twice == kCurrencyScale && quotient % 2 != 0))
            quotient += product < 0 ? -1 : 1;
        overflow = quotient > std::numeric_limits<std::int64_t>::max() ||
                   quotient < std::numeric_limits<std::int64_t>::min();
        result = static_cast<std::int64_t>(quotient);
        break;
    }
    }
    if (overflow)
        ThrowOverflow(VariantType::Currency, VariantType::Currency);
    return Variant::FromCurrency(result);
}

// Shared by addition, subtraction and multiplication. The order of the tests is the rule of
// precedence: date before currency, currency before integer, and Double for what remains.
Variant Arithmetic(Operation operation, const Variant& a, const Variant& b, const FormatSettings& settings)
{
    const VariantType ta = a.Type();
    const VariantType tb = b.Type();
    if (ta == VariantType::Double && tb == VariantType::Double) {
        const double x = a.DoubleValue(), y = b.DoubleValue();
        return operation == Operation::Add ? x + y : operation == Operation::Subtract ? x - y : x * y;
    }
    // Tested before Null, so Empty combined with Null raises an error instead of giving Null.
    if (ta == VariantType::Empty || tb == VariantType::Empty)
        ThrowInvalidOperation();
    if (ta == VariantType::Null || tb == VariantType::Null)
        return Variant::Null();
    // Two texts are joined by addition alone. In other cases texts count as numbers: "2" + 3 gives
    // 5 and "2" * "3" gives 6, both Double.
    if (operation == Operation::Add && ta == VariantType::String && tb == VariantType::String)
        return Variant(a.StringValue() + b.StringValue());
    if (ta == VariantType::DateTime || tb == VariantType::DateTime) {
        const double x = a.ToDouble(settings), y = b.ToDouble(settings);
        switch (operation) {
        case Operation::Add:
            return Variant::FromDateTime(x + y);
        case Operation::Subtract:
            // A date less a number is a date; a date less a date, or a number less a date, is a
            // plain count of days.
            if (ta == VariantType::DateTime && tb != VariantType::DateTime)
                return Variant::FromDateTime(x - y);
            return Variant(x - y);
        case Operation::Multiply:
            return Variant(x * y);
        }
    }
    // The other operand is rounded to four decimals before the operation: currency 2 times Double
    // 0.33333 uses 0.3333 and gives 0.6666.
    if (ta == VariantType::Currency || tb == VariantType::Currency)
        return CurrencyArithmetic(operation, a.ToCurrency(settings), b.ToCurrency(settings));
    if (IsIntegerLike(ta) && IsIntegerLike(tb)) {
        // The operands are widened to 64 bits, where a sum or product of 32-bit values cannot
        // overflow. FromInt64 then picks the type, so 2147483647 + 1 becomes the Double
        // 2147483648.
        const std::int64_t x = IntegerLikeValue(a), y = IntegerLikeValue(b);
        return Variant::FromInt64(operation == Operation::Add ? x + y : operation == Operation::Subtract ? x - y : x * y);
    }
    const double x = a.ToDouble(settings), y = b.ToDouble(settings);
    return operation == Operation::Add ? x + y : operation == Operation::Subtract ? x - y : x * y;
}

// The partial ordering lets a comparison with NaN come out as unordered, and the ordering of
// integers converts to it.
template <typename T>
std::partial_ordering Order(T x, T y)
{
    return x <=> y;
}

} // namespace

const char* VariantTypeName(VariantType type)
{
    switch (type) {
    case VariantType::Empty:
        return "Empty";
    case VariantType::Null:
        return "Null";
    case VariantType::Integer:
        return "Integer";
    case VariantType::Double:
        return "Double";
    case VariantType::Currency:
        return "Currency";
    case VariantType::Boolean:
        return "Boolean";
    case VariantType::String:
        return "String";
    case VariantType::DateTime:
        return "Date";
    }
    return "Unknown";
}

Variant::Variant(std::string value) : type_(VariantType::String)
{
    payload_.text = new Text{{1}, std::move(value)};
}

// The payload must hold a text. Relaxed order is enough because the reference being copied already
// keeps the block alive.
void Variant::RetainText() const noexcept
{
    payload_.text->references.fetch_add(1, std::memory_order_relaxed);
}

// The payload must hold a text, and its pointer must not be used afterwards. Acquire and release
// ordering makes what other threads did with the block visible before the last holder deletes it.
void Variant::ReleaseText() noexcept
{
    if (payload_.text->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete payload_.text;
}

const std::string& Variant::StringValue() const
{
    // Static because a reference is returned; variants of other types share this empty text.
    static const std::string kNoText;
    return type_ == VariantType::String ? payload_.text->value : kNoText;
}

// Gives an Integer when the value fits 32 bits and otherwise a Double, which may lose low digits
// beyond 2^53.
Variant Variant::FromInt64(std::int64_t value)
{
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(value));
    return Variant(static_cast<double>(value));
}

// Takes an amount already multiplied by 10000 and does not scale it again.
Variant Variant::FromCurrency(std::int64_t scaled)
{
    Variant v;
    v.type_ = VariantType::Currency;
    v.payload_.currency = scaled;
    return v;
}

Variant Variant::FromDateTime(double days)
{
    // Dates share the payload field of Double, so changing the type tag is enough.
    Variant v(days);
    v.type_ = VariantType::DateTime;
    return v;
}

std::string Variant::ToString(const FormatSettings& settings) const
{
    switch (type_) {
    case VariantType::Empty:
    // Empty and Null both become the empty text, so the result does not tell them apart.
    case VariantType::Null:
        return {};
    case VariantType::Integer:
        return std::to_string(payload_.integer);
    case VariantType::Double:
        return FloatToStr(payload_.real, settings);
    case VariantType::Currency:
        return CurrToStr(payload_.currency, settings);
    case VariantType::Boolean:
        return payload_.boolean ? "True" : "False";
    case VariantType::String:
        return payload_.text->value;
    case VariantType::DateTime:
        return DateTimeToStr(payload_.real, settings);
    }
    return {};
}

// Empty counts as 0 while Null raises an error. A text is tried as a number first and as True or
// False second, giving -1 or 0.
double Variant::ToDouble(const FormatSettings& settings) const
{
    switch (type_) {
    case VariantType::Empty:
        return 0;
    case VariantType::Null:
        ThrowCannotConvert(type_, VariantType::Double);
    case VariantType::Integer:
        return payload_.integer;
    case VariantType::Double:
    case VariantType::DateTime:
        return payload_.real;
    case VariantType::Currency:
        return static_cast<double>(payload_.currency) / kCurrencyScale;
    case VariantType::Boolean:
        return payload_.boolean ? -1 : 0;
    case VariantType::String: {
        double value = 0;
        if (TryStrToFloat(StringValue(), value, settings))
            return value;
        bool truth = false;
        if (BooleanText(StringValue(), truth))
            return truth ? -1 : 0;
        throw ConvertError("'" + StringValue() + "' is not a valid floating point value");
    }
    }
    return 0;
}

std::int32_t Variant::ToInteger(const FormatSettings& settings) const
{
    switch (type_) {
    case VariantType::Empty:
        return 0;
    case VariantType::Null:
        ThrowCannotConvert(type_, VariantType::Integer);
    case VariantType::Integer:
        return payload_.integer;
    case VariantType::Boolean:
        return payload_.boolean ? -1 : 0;
    case VariantType::Double:
    case VariantType::DateTime:
    case VariantType::Currency: {
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        const double value = RoundHalfEvenValue(ToDouble(settings));
        // Checked after rounding, so 2147483647.4 still fits while 2147483647.5 rounds up to
        // 2147483648 and raises an error. NaN fails the test as well.
        if (!(value >= -2147483648.0 && value <= 2147483647.0))
            ThrowOverflow(type_, VariantType::Integer);
        return static_cast<std::int32_t>(value);
    }
    case VariantType::String: {
        std::int32_t value = 0;
        // Texts are handed to TryStrToInt and do not take the rounding path that Double values
        // take above.
        if (TryStrToInt(StringValue(), value))
            return value;
        bool truth = false;
        if (BooleanText(StringValue(), truth))
            return truth ? -1 : 0;
        throw ConvertError("'" + StringValue() + "' is not a valid integer value");
    }
    }
    return 0;
}

bool Variant::ToBoolean(const FormatSettings& settings) const
{
    switch (type_) {
    case VariantType::Empty:
        return false;
    case VariantType::Null:
        ThrowCannotConvert(type_, VariantType::Boolean);
    case VariantType::Boolean:
        return payload_.boolean;
    case VariantType::Integer:
        return payload_.integer != 0;
    case VariantType::Currency:
        return payload_.currency != 0;
    case VariantType::Double:
    case VariantType::DateTime:
        return payload_.real != 0;
    case VariantType::String: {
        bool truth = false;
        if (BooleanText(StringValue(), truth))
            return truth;
        double value = 0;
        if (TryStrToFloat(StringValue(), value, settings))
            return value != 0;
        ThrowCannotConvert(type_, VariantType::Boolean);
    }
    }
    return false;
}

std::int64_t Variant::ToCurrency(const FormatSettings& settings) const
{
    switch (type_) {
    case VariantType::Currency:
        return payload_.currency;
    case VariantType::Integer:
    case VariantType::Boolean:
        // Exact, without a detour through Double: a 32-bit value times 10000 fits easily in 64
        // bits.
        return IntegerLikeValue(*this) * kCurrencyScale;
    case VariantType::Null:
        ThrowCannotConvert(type_, VariantType::Currency);
    default:
        return DoubleToCurrency(ToDouble(settings), type_);
    }
}

double Variant::ToDateTime(const FormatSettings& settings) const
{
    if (type_ == VariantType::Null)
        ThrowCannotConvert(type_, VariantType::DateTime);
    if (type_ != VariantType::String)
        return ToDouble(settings);
    double value = 0;
    // A text is tried as a date first, then as a plain number of days.
    if (TryStrToDateTime(StringValue(), value, settings) || TryStrToFloat(StringValue(), value, settings))
        return value;
    ThrowCannotConvert(type_, VariantType::DateTime);
}

// Strict equality without conversion: Integer 1 and Double 1 differ, and no pair of types raises
// an error, unlike in VariantCompare.
bool Variant::Identical(const Variant& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case VariantType::Empty:
    case VariantType::Null:
        return true;
    case VariantType::Integer:
        return payload_.integer == other.payload_.integer;
    case VariantType::Double:
    case VariantType::DateTime:
        // NaN does not equal itself, so two NaN values are matched explicitly.
        return payload_.real == other.payload_.real || (std::isnan(payload_.real) && std::isnan(other.payload_.real));
    case VariantType::Currency:
        return payload_.currency == other.payload_.currency;
    case VariantType::Boolean:
        return payload_.boolean == other.payload_.boolean;
    case VariantType::String:
        return StringValue() == other.StringValue();
    }
    return false;
}

Variant VariantAdd(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    return Arithmetic(Operation::Add, a, b, settings);
}

Variant VariantSubtract(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    return Arithmetic(Operation::Subtract, a, b, settings);
}

Variant VariantMultiply(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    return Arithmetic(Operation::Multiply, a, b, settings);
}

// Divides as Double whatever the operand types: Integer 7 by Integer 2 gives 3.5, and Currency
// operands give a Double too. The divisor is converted and tested first, so its error comes before
// one from the dividend.
Variant VariantDivide(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    if (a.IsEmpty() || b.IsEmpty())
        ThrowInvalidOperation();
    if (a.IsNull() || b.IsNull())
        return Variant::Null();
    const double divisor = b.ToDouble(settings);
    if (divisor == 0)
        throw VariantError("Floating point division by zero");
    return Variant(a.ToDouble(settings) / divisor);
}

Variant VariantOr(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    if (a.IsEmpty() || b.IsEmpty())
        ThrowInvalidOperation();
    if (a.IsNull() || b.IsNull())
        return Variant::Null();
    const bool ba = a.Type() == VariantType::Boolean, bb = b.Type() == VariantType::Boolean;
    // Two Booleans, or a Boolean and a text, give a logical result, and b is not converted when a
    // is true. Other pairs are combined bit by bit as integers: True or Integer 4 is -1 | 4 = -1.
    if ((ba && (bb || b.IsString())) || (bb && a.IsString()))
        return Variant(a.ToBoolean(settings) || b.ToBoolean(settings));
    return Variant(a.ToInteger(settings) | b.ToInteger(settings));
}

Variant VariantNegate(const Variant& a, const FormatSettings& settings)
{
    switch (a.Type()) {
    case VariantType::Empty:
        ThrowInvalidOperation();
    case VariantType::Null:
        return a;
    case VariantType::Integer:
    case VariantType::Boolean:
        // Negating True gives Integer 1, since True counts as -1. The 64-bit value lets
        // -2147483648 turn into the Double 2147483648.
        return Variant::FromInt64(-IntegerLikeValue(a));
    case VariantType::Double:
        return Variant(-a.DoubleValue());
    case VariantType::DateTime:
        return Variant::FromDateTime(-a.DoubleValue());
    case VariantType::Currency:
        // The smallest 64-bit value has no positive counterpart, so negating it would overflow.
        if (a.CurrencyValue() == std::numeric_limits<std::int64_t>::min())
            ThrowOverflow(VariantType::Currency, VariantType::Currency);
        return Variant::FromCurrency(-a.CurrencyValue());
    case VariantType::String:
        return Variant(-a.ToDouble(settings));
    }
    ThrowInvalidOperation();
}

// Picks a common type much as Arithmetic does, with rules of its own for Null, texts and Booleans.
// The result is unordered when a NaN is compared as Double.
std::partial_ordering VariantCompare(const Variant& a, const Variant& b, const FormatSettings& settings)
{
    const VariantType ta = a.Type();
    const VariantType tb = b.Type();
    if (ta == VariantType::Double && tb == VariantType::Double)
        return Order(a.DoubleValue(), b.DoubleValue());
    if (ta == VariantType::Integer && tb == VariantType::Integer)
        return Order(a.IntegerValue(), b.IntegerValue());
    if (ta == VariantType::Empty || tb == VariantType::Empty)
        ThrowInvalidOperation();
    // Compares "is not Null" as false below true: two Nulls are equal, and Null lies below the
    // other operand.
    if (ta == VariantType::Null || tb == VariantType::Null)
        return Order(ta != VariantType::Null, tb != VariantType::Null);
    if (ta == VariantType::String && tb == VariantType::String) {
        const std::string& x = a.StringValue();
        const std::string& y = b.StringValue();
        // Byte order as unsigned bytes, a prefix below the longer text.
        const int bytes = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        // "ab" and "abc" agree in their first two bytes, so the lengths 2 and 3 decide.
        return bytes != 0 ? Order(bytes, 0) : Order(x.size(), y.size());
    }
    const bool ba = ta == VariantType::Boolean, bb = tb == VariantType::Boolean;
    // Here False lies below True. Against an Integer, True counts as -1 instead and so lies below
    // 0.
    if ((ba && (bb || tb == VariantType::String)) || (bb && ta == VariantType::String))
        return Order(a.ToBoolean(settings), b.ToBoolean(settings));
    if (ta == VariantType::DateTime || tb == VariantType::DateTime)
        return Order(a.ToDouble(settings), b.ToDouble(settings));
    // Both sides are taken to four decimals first, so Currency 1 equals Double 1.00001.
    if (ta == VariantType::Currency || tb == VariantType::Currency)
        return Order(a.ToCurrency(settings), b.ToCurrency(settings));
    if (IsIntegerLike(ta) && IsIntegerLike(tb))
        return Order(IntegerLikeValue(a), IntegerLikeValue(b));
    return Order(a.ToDouble(settings), b.ToDouble(settings));
}
