// Number and date texts on explicit settings: the platform's forms, rounding and messages.
#include "platform/codepage.h"
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace {

// Text literals here are UTF-8, while the functions under test return bytes in the program's code
// page. Expected Cyrillic strings and patterns pass through here so that a plain byte comparison
// holds.
std::string Cp(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

// Settings with "." and "," as in the platform's own documentation tables.
FormatSettings PointSettings()
{
    // Everything but the two separators stays Russian, so a result that differs from the default
    // calls differs by these two characters alone.
    FormatSettings s = FormatSettings::Russian();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
}

// 1998-11-05 02:43:35, a Thursday.
const double kSampleTime = (2 * 3600 + 43 * 60 + 35) / 86400.0;
// Whole days count from 1899-12-30 and the fraction is the time of day: 9815 seconds / 86400 is
// about 0.1136.
const double kSample = 36104 + kSampleTime;

// Returns the text of a ConvertError, or a marker that equals no expected message, so a missing
// throw shows up as a mismatch. An exception of another type is not caught and fails the test.
template <typename F>
std::string MessageOf(F&& action)
{
    try {
        action();
    } catch (const ConvertError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(FloatToStr, FifteenSignificantDigitsInGeneralForm)
{
    // The switch to an exponent depends on size at both ends: 0.0001 is written out but 0.00001
    // becomes "1E-5", and a value needing 16 digits before the separator is rounded to 15 and gets
    // an exponent. Rounding comes before that choice, which is why 999999999999999.9 ends as
    // "1E15". The sum 0.1 + 0.2 is slightly above 0.3 in binary, and the fifteenth digit hides it.
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {1234.5, "1234,5"},
        {-0.5, "-0,5"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {0.1 + 0.2, "0,3"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1,5E-7"},
        {0.05, "0,05"},
        {999999999999999.9, "1E15"}, // rounds up past 15 digits
        {std::nan(""), "NAN"},
        {-INFINITY, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
}

TEST(FloatToStrF, FixedAndNumberFormsRoundHalvesAwayFromZero)
{
    // Rounding works on the stored binary value: 1234567.125 is exact, so its half goes up to
    // ",13". A carry may add a digit and with it a group, as 999.996 does in becoming 1 000,00.
    // The value 1e20 needs more than the 15 digits of precision passed below and falls back to the
    // exponent form.
    const struct {
        double value;
        FloatFormat format;
        int digits;
        // Literals are split after "\xA0" because a hex escape takes every hex digit that follows;
        // the 2, 3 and 4 would otherwise join the code of the non-breaking space.
        const char* expected;
    } cases[] = {
        {1234.5, FloatFormat::Fixed, 2, "1234,50"},
        {1234.5, FloatFormat::Number, 2, "1\xA0" "234,50"},
        {1234567.125, FloatFormat::Number, 2, "1\xA0" "234\xA0" "567,13"},
        {0.125, FloatFormat::Fixed, 2, "0,13"},  // an exact half
        {2.675, FloatFormat::Fixed, 2, "2,67"},  // stored just below the half
        {1234.6, FloatFormat::Fixed, 0, "1235"},
        {-0.001, FloatFormat::Fixed, 2, "0,00"}, // no sign on a zero
        {-12.5, FloatFormat::Fixed, 0, "-13"},
        {0.05, FloatFormat::Fixed, 3, "0,050"},
        {999.996, FloatFormat::Number, 2, "1\xA0" "000,00"},
        {1e20, FloatFormat::Fixed, 2, "1E20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, 15, c.digits), c.expected) << c.value << " " << c.digits;
}

// Halves at every place, also where 17 digits no longer hold the integer part, and digits past the 17th.
TEST(FloatToStrF, ExactHalvesRoundAwayFromZeroAtAnyPlace)
{
    const struct {
        double value;
        FloatFormat format;
        int precision;
        int digits;
        const char* expected;
    } cases[] = {
        {0.5, FloatFormat::Fixed, 15, 0, "1"},
        {9.5, FloatFormat::Fixed, 15, 0, "10"},
        {0.375, FloatFormat::Fixed, 15, 2, "0,38"},
        {2.5, FloatFormat::General, 1, 0, "3"},
        {25, FloatFormat::General, 1, 0, "3E1"},
        {99.5, FloatFormat::General, 2, 0, "1E2"},
        {1e15 + 0.5, FloatFormat::Fixed, 16, 0, "1000000000000001"},
        {999999999999999.5, FloatFormat::Fixed, 15, 0, "1E15"},
        {4503599627370495.5, FloatFormat::Fixed, 18, 0, "4503599627370496"},
        {1e23, FloatFormat::General, 18, 0, "9,99999999999999916E22"}, // stored below 10^23
        {5e-324, FloatFormat::General, 15, 0, "4,94065645841247E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << c.value << " " << c.digits;
}

TEST(FormatFloat, PatternTableOfThePlatform)
{
    const FormatSettings point = PointSettings();
    // A "0" forces a digit and a "#" drops it when it is not significant, so "#.##" gives ".5" for
    // 0.5 and nothing at all for 0. An empty negative section, as in "#,##0.00;;Zero", falls back
    // to the first section with a minus sign. "E+" shows the sign of each exponent, "E-" just a
    // negative one.
    const struct {
        const char* pattern;
        const char* expected[4]; // for 1234, -1234, 0.5, 0
    } cases[] = {
        {"0", {"1234", "-1234", "1", "0"}},
        {"0.00", {"1234.00", "-1234.00", "0.50", "0.00"}},
        {"#.##", {"1234", "-1234", ".5", ""}},
        {"#,##0.00", {"1,234.00", "-1,234.00", "0.50", "0.00"}},
        {"#,##0.00;(#,##0.00)", {"1,234.00", "(1,234.00)", "0.50", "0.00"}},
        {"#,##0.00;;Zero", {"1,234.00", "-1,234.00", "0.50", "Zero"}},
        {"0.000E+00", {"1.234E+03", "-1.234E+03", "5.000E-01", "0.000E+00"}},
        {"#.###E-0", {"1.234E3", "-1.234E3", "5E-1", "0E0"}},
        {"", {"1234", "-1234", "0.5", "0"}},
    };
    // The order must match the columns of expected, since one index walks both arrays.
    const double values[4] = {1234, -1234, 0.5, 0};
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FormatFloat(c.pattern, values[i], point), c.expected[i]) << c.pattern << " " << values[i];
}

TEST(FormatFloat, LiteralsGroupingAndRussianSeparators)
{
    // Pattern and expected are std::string here because Cp returns a temporary; a const char* into
    // it would dangle once the table is built. In the rouble row 12.25 is an exact half and rounds
    // to 12,3, and the quoted text is copied without its quotes.
    const struct {
        std::string pattern;
        double value;
        std::string expected;
    } cases[] = {
        {"#,##0.00", 1234.5, "1\xA0" "234,50"},
        {"##0.##", 1234.5, "1234,5"},
        {"#,##0", 1234567, "1\xA0" "234\xA0" "567"},
        {Cp("0.0' руб.'"), 12.25, Cp("12,3 руб.")},
        {"\"N\"000", 7, "N007"},
        {Cp("0.00;-0.00;'нет'"), 0.001, Cp("нет")}, // rounds to zero: the zero section
        {"#,##0.00", 1e25, "1E25"},             // too many digits for a pattern
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.expected) << c.pattern;
}

TEST(StrToNumbers, AcceptedFormsAndMessages)
{
    // Leading spaces are skipped, and digits may be missing on one side of the separator. A point,
    // a group space, an exponent without digits and a value beyond the range of double are all
    // refused.
    const struct {
        const char* text;
        bool valid;
        double value;
    } floats[] = {{"1234,5", true, 1234.5}, {"  -1,5E3 ", true, -1500}, {",5", true, 0.5},
                  {"5,", true, 5},          {"+7", true, 7},            {"1.5", false, 0},
                  {"", false, 0},           {"1E", false, 0},           {"1 000", false, 0},
                  {"1E400", false, 0}};
    for (const auto& c : floats) {
        // No valid case expects -99, so a call that reports success without storing a value fails
        // the comparison. After a refusal the variable is not examined, and these tests fix
        // nothing about its content.
        double value = -99;
        EXPECT_EQ(TryStrToFloat(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Hexadecimal input is read as a 32-bit pattern, so "$FFFFFFFF" is -1, while decimal input
    // must fit the signed range and 2147483648 is refused. Spaces are accepted before the number
    // but not after it.
    const struct {
        const char* text;
        bool valid;
        std::int32_t value;
    } integers[] = {{"42", true, 42},          {" -17", true, -17},    {"$FF", true, 255},
                    {"0x10", true, 16},        {"$FFFFFFFF", true, -1}, {"2147483647", true, 2147483647},
                    {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"1,5", false, 0},
                    {"12 ", false, 0},         {"", false, 0}};
    for (const auto& c : integers) {
        std::int32_t value = -99;
        EXPECT_EQ(TryStrToInt(c.text, value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(MessageOf([] { StrToFloat("abc"); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(MessageOf([] { StrToInt("1,5"); }), "'1,5' is not a valid integer value");
    // The same text is refused in the table above, where the separator is a comma: the settings
    // passed decide, with no fallback to a point.
    EXPECT_EQ(StrToFloat("1.5", PointSettings()), 1.5);
}

TEST(CurrToStr, FourDecimalsWithoutTrailingZeros)
{
    // The argument is an integer count of ten-thousandths: 125000 / 10000 = 12.5. INT64_MIN is
    // included because its magnitude does not fit a signed 64-bit integer, so negating it before
    // printing would overflow.
    EXPECT_EQ(CurrToStr(125000), "12,5");
    EXPECT_EQ(CurrToStr(-1), "-0,0001");
    EXPECT_EQ(CurrToStr(30000), "3");
    EXPECT_EQ(CurrToStr(INT64_MIN), "-922337203685477,5808");
}

TEST(Dates, EncodeDecodeAroundTheEpoch)
{
    // Day 0 is 1899-12-30 and earlier dates are negative. The leap-year rule is tested from both
    // sides: 2000 is divisible by 400 and has a 29 February, 1900 is not and has none.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1998, 11, 5), 36104);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585);
    double date = 0;
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, date));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, date));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, date));
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);

    // The sample's fraction has no exact binary form, so decoding must absorb a tiny error to
    // arrive at second 35.
    const DateTimeParts sample = DecodeDateTime(kSample);
    EXPECT_EQ(sample.Year, 1998);
    EXPECT_EQ(sample.Month, 11);
    EXPECT_EQ(sample.Day, 5);
    EXPECT_EQ(sample.Hour, 2);
    EXPECT_EQ(sample.Minute, 43);
    EXPECT_EQ(sample.Second, 35);
    // Days of the week run from 1 for Sunday, hence 5 for this Thursday and 7 for day 0, a
    // Saturday.
    EXPECT_EQ(sample.DayOfWeek, 5);
    // Before the epoch the time of day is the fraction's magnitude: -1.25 is 1899-12-29 06:00.
    const DateTimeParts before = DecodeDateTime(-1.25);
    EXPECT_EQ(before.Day, 29);
    EXPECT_EQ(before.Hour, 6);
    EXPECT_EQ(DecodeDateTime(0).DayOfWeek, 7);
    // A time that rounds up to midnight moves to the next day.
    EXPECT_EQ(DecodeDateTime(36104.9999999999).Day, 6);
    // Neither value has a calendar date, and converting them to an integer day would be undefined.
    // NaN needs its own case because every ordered comparison with it is false, so a check for
    // "too small or too large" alone would let it through.
    EXPECT_THROW(DecodeDateTime(1e300), ConvertError);
    EXPECT_THROW(DecodeDateTime(std::nan("")), ConvertError);
}

TEST(FormatDateTime, PatternLetters)
{
    // The slash stands for the date separator of the settings, so "yyyy/mm/dd" prints points.
    // Quoted text is copied, which keeps the letters in 'dd' from being replaced. An empty pattern
    // gives the same text as "c": the short date, then the time.
    const struct {
        const char* pattern;
        std::string expected;
    } cases[] = {
        {"dd.mm.yy", "05.11.98"},
        {"dd.mm.yyyy", "05.11.1998"},
        {"d mmm yyyy", Cp("5 ноя 1998")},
        {"d mmmm yyyy", Cp("5 Ноябрь 1998")},
        {"hh:nn:ss", "02:43:35"},
        {"h:nn", "2:43"},
        {"hh:mm", "02:43"}, // m right after an hour means minutes
        {"ddd, dddd", Cp("Чт, четверг")},
        {"c", "05.11.1998 2:43:35"},
        {"ddddd", "05.11.1998"},
        {"tt", "2:43:35"},
        {"h:nn am/pm", "2:43 am"},
        {"h:nn A/P", "2:43 A"},
        {"yyyy/mm/dd", "1998.11.05"},
        {"'dd' d \"mm\"", "dd 5 mm"},
        {"s.zzz", "35.000"},
        {"", "05.11.1998 2:43:35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.pattern, kSample), c.expected) << c.pattern;
    // A marker anywhere in the pattern puts the hours before it on the 12-hour clock: 0.75 of a
    // day is 18:00 and prints as 06.
    EXPECT_EQ(FormatDateTime("hh:nn am/pm", 36104.75), "06:00 pm");
    // At midnight the time is left out. The long date puts the month in the genitive, "ноября",
    // where the "mmmm" pattern above gives the nominative.
    EXPECT_EQ(DateTimeToStr(36104), "05.11.1998");
    EXPECT_EQ(FormatLongDate(36104), Cp("5 ноября 1998 г."));
    // A format that names itself stops instead of recursing.
    FormatSettings selfNaming = FormatSettings::Russian();
    selfNaming.ShortDateFormat = "c";
    EXPECT_EQ(FormatDateTime("c", 36104, selfNaming), "");
}

TEST(StrToDateTime, ReadsTheShortDateAndTimeForms)
{
    // A date without a year takes the current one, so the expected value is computed from the
    // local clock; tm_year counts from 1900.
    const int thisYear = 1900 + [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_year;
    }();
    const struct {
        const char* text;
        double expected;
    } dates[] = {
        {"05.11.1998", 36104},
        {" 5 . 11 . 1998 ", 36104},
        {"5.11.98", 36104},
        {"05.11", EncodeDate(thisYear, 11, 5)},
    };
    for (const auto& c : dates)
        EXPECT_EQ(StrToDate(c.text), c.expected) << c.text;
    // A lone number is an hour, so "6" is 6 / 24 = 0.25, and the digits after the comma are
    // milliseconds. The comparison allows a few units in the last place because most such
    // fractions are not exact.
    const struct {
        const char* text;
        double expected;
    } times[] = {{"12:00", 0.5}, {"2:43:35", kSampleTime}, {"6", 0.25}, {"6:00 PM", 0.75}, {"12:00:00,500", 0.5 + 0.5 / 86400}};
    for (const auto& c : times)
        EXPECT_DOUBLE_EQ(StrToTime(c.text), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(StrToDateTime("05.11.1998 2:43:35"), kSample);
    // A time alone is accepted and lands on day 0, so the result is the bare fraction.
    EXPECT_EQ(StrToDateTime("12:00"), 0.5);

    // The message quotes the whole input and names what the called function expected. A
    // well-formed date that does not exist and a valid date with text after it both fail in the
    // same way.
    EXPECT_EQ(MessageOf([] { StrToDate("31.02.1998"); }), "'31.02.1998' is not a valid date");
    EXPECT_EQ(MessageOf([] { StrToDate("05.11.1998 x"); }), "'05.11.1998 x' is not a valid date");
    EXPECT_EQ(MessageOf([] { StrToTime("25:00"); }), "'25:00' is not a valid time");
    EXPECT_EQ(MessageOf([] { StrToDateTime("abc"); }), "'abc' is not a valid date and time");
}
