// Variant conversions, operators and their messages, by the pair of value types.
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Puts the type before the text, because values of different types can have the same text: Empty
// and Null both give an empty one.
std::string Describe(const Variant& v)
{
    return std::string(VariantTypeName(v.Type())) + " " + v.ToString();
}

// Turns an exception into its message. An action that does not throw gives "(no error)", so it
// fails as an ordinary mismatch in the comparison.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Null and Empty behave differently: Null passes through arithmetic and equals itself, while Empty
// raises an error in the addition and the comparison tested below.
const Variant kNull = Variant::Null();
const Variant kEmpty;
const Variant kDate = Variant::FromDateTime(36104.5); // 1998-11-05 12:00

} // namespace

TEST(Variant, TextOfEveryType)
{
    // Numbers are written with a decimal comma and at most 15 digits here, as 1/3 shows. Currency
    // is held in ten-thousandths, so 125000 is 12,5. A date at midnight is written without its
    // time.
    const struct {
        Variant value;
        const char* expected;
    } cases[] = {
        {kEmpty, ""},
        {kNull, ""},
        {Variant(-5), "-5"},
        {Variant(1234.5), "1234,5"},
        {Variant(1.0 / 3), "0,333333333333333"},
        {Variant::FromCurrency(125000), "12,5"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("abc"), "abc"},
        {kDate, "05.11.1998 12:00:00"},
        {Variant::FromDateTime(36104), "05.11.1998"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(), c.expected) << VariantTypeName(c.value.Type());
}

TEST(Variant, NumberConversions)
{
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4.
    EXPECT_EQ(Variant(2.5).ToInteger(), 2);
    EXPECT_EQ(Variant(3.5).ToInteger(), 4);
    EXPECT_EQ(Variant(-2.5).ToInteger(), -2);
    EXPECT_EQ(Variant(true).ToInteger(), -1);
    EXPECT_EQ(Variant(" 42").ToInteger(), 42);
    EXPECT_EQ(Variant("True").ToInteger(), -1);
    // Empty converts to 0 when asked directly, although it cannot be added to a number.
    EXPECT_EQ(kEmpty.ToInteger(), 0);
    EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
    EXPECT_EQ(Variant("false").ToDouble(), 0);
    EXPECT_EQ(Variant::FromCurrency(125000).ToDouble(), 12.5);
    // 1.23456 is 12345.6 ten-thousandths, rounded to 12346.
    EXPECT_EQ(Variant(1.23456).ToCurrency(), 12346);
    EXPECT_EQ(Variant(0.00005).ToCurrency(), 0); // halves to even
    EXPECT_TRUE(Variant("TRUE").ToBoolean());
    // The text is read as a number and compared with zero; rounding it to an integer first would
    // give 0 and so False.
    EXPECT_TRUE(Variant("0,5").ToBoolean());
    EXPECT_FALSE(Variant("0").ToBoolean());
    EXPECT_EQ(Variant("05.11.1998 12:00").ToDateTime(), 36104.5);
    // A text can also give the date as a plain day number, with the fraction as the time: .25 is
    // six in the morning.
    EXPECT_EQ(Variant("36104,25").ToDateTime(), 36104.25);
}

TEST(Variant, ConversionMessages)
{
    const struct {
        std::function<void()> action;
        const char* message;
    } cases[] = {
        {[] { Variant("abc").ToDouble(); }, "'abc' is not a valid floating point value"},
        {[] { Variant("1,5").ToInteger(); }, "'1,5' is not a valid integer value"},
        {[] { kNull.ToInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
        {[] { kNull.ToDouble(); }, "Could not convert variant of type (Null) into type (Double)"},
        {[] { Variant("x").ToBoolean(); }, "Could not convert variant of type (String) into type (Boolean)"},
        {[] { Variant("x").ToDateTime(); }, "Could not convert variant of type (String) into type (Date)"},
        {[] { Variant(1e10).ToInteger(); }, "Overflow while converting variant of type (Double) into type (Integer)"},
        {[] { Variant(1e300).ToCurrency(); }, "Overflow while converting variant of type (Double) into type (Currency)"},
        {[] { (void)(kEmpty + Variant(1)); }, "Invalid variant operation"},
        {[] { (void)(kEmpty == kEmpty); }, "Invalid variant operation"},
        {[] { (void)(Variant(1) / Variant(0)); }, "Floating point division by zero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.action), c.message);
}

TEST(Variant, ArithmeticByPairOfTypes)
{
    // 2147483647. Its square needs more digits than a double holds, so the product and the
    // expected literal both round to the same double.
    const Variant maxInt(std::numeric_limits<std::int32_t>::max());
    // The types decide the result. Two texts join, but a text and a number add. A date less a
    // number is a date, a date less a date a count of days. Null wins before the division by zero
    // is noticed. Currency results round to ten-thousandths: 1 plus 0.00004 stays 1. VariantOr
    // keeps Boolean only when both sides end up Boolean; otherwise it works on integers, so 1.6
    // counts as 2.
    const struct {
        Variant result;
        Variant expected;
    } cases[] = {
        {Variant(2) + Variant(3), Variant(5)},
        {maxInt + Variant(1), Variant(2147483648.0)}, // leaves 32 bits: floating-point
        {maxInt * maxInt, Variant(4611686014132420609.0)},
        {Variant(true) + Variant(1), Variant(0)},     // True counts as -1
        {Variant("a") + Variant("b"), Variant("ab")},
        {Variant("1") + Variant(2), Variant(3.0)},
        {Variant("5") - Variant("2"), Variant(3.0)},
        {Variant(2) * Variant(1.5), Variant(3.0)},
        {Variant(7) / Variant(2), Variant(3.5)},
        {kDate + Variant(1), Variant::FromDateTime(36105.5)},
        {kDate - Variant(0.5), Variant::FromDateTime(36104.0)},
        {kDate - Variant::FromDateTime(36100), Variant(4.5)},
        {Variant(36104.5) - kDate, Variant(0.0)},
        {kDate * Variant(2), Variant(72209.0)},
        {Variant::FromCurrency(15000) * Variant(3), Variant::FromCurrency(45000)},
        {Variant::FromCurrency(10001) * Variant::FromCurrency(5000), Variant::FromCurrency(5000)}, // 0.50005: to even
        {Variant::FromCurrency(10000) + Variant(0.00004), Variant::FromCurrency(10000)},
        {kNull + Variant(1), kNull},
        {Variant("x") * kNull, kNull},
        {kNull / Variant(0), kNull},
        {-Variant(std::numeric_limits<std::int32_t>::min()), Variant(2147483648.0)},
        {-Variant(true), Variant(1)},
        {-Variant("2,5"), Variant(-2.5)},
        {-kDate, Variant::FromDateTime(-36104.5)},
        {VariantOr(Variant(5), Variant(2)), Variant(7)},
        {VariantOr(Variant(true), Variant(false)), Variant(true)},
        {VariantOr(Variant("False"), Variant(false)), Variant(false)},
        {VariantOr(Variant(1.6), Variant(0)), Variant(2)},
        {VariantOr(Variant(true), Variant(0)), Variant(-1)},
    };
    // The == operator would not do here: it takes 1 and 1.0 as equal and could not tell an integer
    // result from a floating-point one.
    for (const auto& c : cases)
        EXPECT_TRUE(c.result.Identical(c.expected)) << Describe(c.result) << " expected " << Describe(c.expected);
}

TEST(Variant, ComparisonByPairOfTypes)
{
    // The pair of types picks the rule. "10" is above 9 because both are taken as numbers; as
    // texts it would be below. Null comes before the other values here, even -100 and an empty
    // text. Against currency, 1.00001 is rounded to ten-thousandths first and so equals 1.
    const struct {
        Variant a;
        Variant b;
        int expected; // -1, 0 or 1
    } cases[] = {
        {kNull, kNull, 0},
        {kNull, Variant(-100), -1},
        {Variant(""), kNull, 1},
        {Variant("abc"), Variant("abd"), -1},
        {Variant("ab"), Variant("abc"), -1},
        {Variant("abc"), Variant("ABC"), 1},    // case matters
        {Variant("z"), Variant("\xE0"), -1},    // bytes compare unsigned
        {Variant("10"), Variant(9), 1},         // a text against a number: numbers
        {Variant(1), Variant(1.0), 0},
        {Variant(true), Variant(0), -1},        // as integers, True is -1
        {Variant(true), Variant(false), 1},
        {Variant("True"), Variant(true), 0},
        {Variant("0"), Variant(false), 0},
        {kDate, Variant(36104.5), 0},
        {Variant::FromCurrency(10000), Variant(1.00001), 0}, // as currency
        {Variant::FromCurrency(10000), Variant(2), -1},
    };
    for (const auto& c : cases) {
        const std::partial_ordering order = VariantCompare(c.a, c.b);
        // An unordered result would also give 0 here, so NaN is tested apart, with == at the end.
        const int got = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(got, c.expected) << Describe(c.a) << " vs " << Describe(c.b);
    }
    // A text that is no number raises an error against a number; it does not fall back to
    // comparing texts.
    EXPECT_EQ(MessageOf([] { (void)(Variant("abc") < Variant(1)); }), "'abc' is not a valid floating point value");
    // NaN is not equal even to itself, as in ordinary floating-point comparison.
    EXPECT_FALSE(Variant(std::nan("")) == Variant(std::nan("")));
}
