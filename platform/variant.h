#pragma once
// The value that expressions, scripts, report variables and database fields pass around, with the
// platform's conversion and operator rules and its messages. A variant holds no 64-bit integer: integer
// results that leave the 32-bit range become floating-point.
#include "platform/format.h"
#include "platform/talwick_error.h"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

enum class VariantType : std::uint8_t { Empty, Null, Integer, Double, Currency, Boolean, String, DateTime };

// The type's name as the platform's messages print it: "Empty", "Null", "Integer", "Double",
// "Currency", "Boolean", "String", "Date".
const char* VariantTypeName(VariantType type);

// "Invalid variant operation", "Could not convert variant of type (%s) into type (%s)", ...
class VariantError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

class Variant {
public:
    Variant() noexcept { payload_.currency = 0; } // unassigned
    Variant(std::int32_t value) noexcept : type_(VariantType::Integer) { payload_.integer = value; }
    Variant(double value) noexcept : type_(VariantType::Double) { payload_.real = value; }
    Variant(bool value) noexcept : type_(VariantType::Boolean) { payload_.boolean = value; }
    Variant(std::string value);
    Variant(std::string_view value) : Variant(std::string(value)) {}
    Variant(const char* value) : Variant(std::string(value)) {}
    // A single character would silently become an integer.
    Variant(char) = delete;

    // Texts are shared between copies, never changed in place.
    Variant(const Variant& other) noexcept : type_(other.type_), payload_(other.payload_)
    {
        if (type_ == VariantType::String)
            RetainText();
    }
    Variant(Variant&& other) noexcept : type_(other.type_), payload_(other.payload_)
    {
        other.type_ = VariantType::Empty;
    }
    Variant& operator=(const Variant& other) noexcept
    {
        Variant copy(other);
        return *this = std::move(copy);
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            if (type_ == VariantType::String)
                ReleaseText();
            type_ = other.type_;
            payload_ = other.payload_;
            other.type_ = VariantType::Empty;
        }
        return *this;
    }
    ~Variant()
    {
        if (type_ == VariantType::String)
            ReleaseText();
    }

    static Variant Null() noexcept
    {
        Variant v;
        v.type_ = VariantType::Null;
        return v;
    }
    // Integer when the value fits 32 bits, floating-point otherwise.
    static Variant FromInt64(std::int64_t value);
    // Currency is a fixed-point number with four decimals, held scaled by 10000.
    static Variant FromCurrency(std::int64_t scaled);
    static Variant FromDateTime(double days);

    VariantType Type() const { return type_; }
    bool IsEmpty() const { return type_ == VariantType::Empty; }
    bool IsNull() const { return type_ == VariantType::Null; }
    bool IsString() const { return type_ == VariantType::String; }

    // The stored value; valid only for the matching type ("" for a text of another type).
    std::int32_t IntegerValue() const { return payload_.integer; }
    double DoubleValue() const { return payload_.real; } // also date-time
    std::int64_t CurrencyValue() const { return payload_.currency; }
    bool BooleanValue() const { return payload_.boolean; }
    const std::string& StringValue() const;

    // Conversions. Unassigned gives "", 0 or False; Null gives "" as text and fails otherwise.
    // Booleans read as "True"/"False" and -1/0; texts "True" and "False" read back as Booleans.
    std::string ToString(const FormatSettings& settings = DefaultFormatSettings()) const;
    double ToDouble(const FormatSettings& settings = DefaultFormatSettings()) const;
    // Floating-point values round halves to even; outside 32 bits is an overflow error.
    std::int32_t ToInteger(const FormatSettings& settings = DefaultFormatSettings()) const;
    bool ToBoolean(const FormatSettings& settings = DefaultFormatSettings()) const;
    std::int64_t ToCurrency(const FormatSettings& settings = DefaultFormatSettings()) const;
    // Texts are read as a date and time, then as a number.
    double ToDateTime(const FormatSettings& settings = DefaultFormatSettings()) const;

    // The same type and value (no conversion): for tests and change detection.
    bool Identical(const Variant& other) const;

private:
    struct Text;
    void RetainText() const noexcept;
    void ReleaseText() noexcept;

    VariantType type_ = VariantType::Empty;
    union Payload {
        std::int64_t currency;
        std::int32_t integer;
        double real;
        bool boolean;
        Text* text;
    } payload_;
};

// Arithmetic, with the result type decided by the two operand types: unassigned fails with "Invalid
// variant operation" and Null gives Null; with a date-time involved the sum is computed in floating
// point (date-time ± number stays a date-time, date-time − date-time is days as a number); else
// currency wins; integers and Booleans (True is -1) stay integer; anything else, texts included, goes
// to floating point. Add of two texts concatenates.
Variant VariantAdd(const Variant& a, const Variant& b, const FormatSettings& settings = DefaultFormatSettings());
Variant VariantSubtract(const Variant& a, const Variant& b, const FormatSettings& settings = DefaultFormatSettings());
Variant VariantMultiply(const Variant& a, const Variant& b, const FormatSettings& settings = DefaultFormatSettings());
// Always floating-point (or Null); dividing by zero fails with "Floating point division by zero".
Variant VariantDivide(const Variant& a, const Variant& b, const FormatSettings& settings = DefaultFormatSettings());
// Logical or of two Booleans (or a Boolean and a text), else bitwise or of the integer conversions.
Variant VariantOr(const Variant& a, const Variant& b, const FormatSettings& settings = DefaultFormatSettings());
Variant VariantNegate(const Variant& a, const FormatSettings& settings = DefaultFormatSettings());

// Null equals Null and is below everything else; two texts compare byte by byte (case matters); a
// text and a Boolean, or two Booleans, compare as Booleans (False below True); other pairs compare as
// numbers by the arithmetic rules above. Unordered only for NaN.
std::partial_ordering VariantCompare(const Variant& a, const Variant& b,
                                     const FormatSettings& settings = DefaultFormatSettings());

inline Variant operator+(const Variant& a, const Variant& b) { return VariantAdd(a, b); }
inline Variant operator-(const Variant& a, const Variant& b) { return VariantSubtract(a, b); }
inline Variant operator*(const Variant& a, const Variant& b) { return VariantMultiply(a, b); }
inline Variant operator/(const Variant& a, const Variant& b) { return VariantDivide(a, b); }
inline Variant operator-(const Variant& a) { return VariantNegate(a); }
inline bool operator==(const Variant& a, const Variant& b) { return VariantCompare(a, b) == 0; }
inline std::partial_ordering operator<=>(const Variant& a, const Variant& b) { return VariantCompare(a, b); }
