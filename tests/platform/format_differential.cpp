// The decimal conversion of numbers to text against the implementation it replaced, which printed every
// value with snprintf to 40 digits (and to all of its digits on a possible exact half). The reference
// copy below is that implementation as it was; both must give identical texts for random and edge
// values through every form: FloatToStr, FloatToStrF and FormatFloat's pattern families.
// TALWICK_FORMAT_DIFFERENTIAL_VALUES sets how many values (200,000 by default).
#include "platform/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace reference {

// ---- Decimal digits of a double ---------------------------------------------------------------

struct Decimal {
    std::string digits; // significant digits without trailing zeros; empty for zero
    int exponent = 0;   // the value is 0.digits times 10 to this power
    bool negative = false;
};

// |value| rounded to at most `precision` significant digits and at most `decimals` digits after the
// point. Halves round away from zero, as the platform's float-to-text routines do, judged on the exact
// binary value (2.675 is stored below the half and stays 2.67).
Decimal ToDecimal(double value, int precision, int decimals)
{
    Decimal result;
    result.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0)
        return result;
    constexpr int kShown = 40;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.*e", kShown, magnitude);
    std::string all(1, buffer[0]);
    all.append(buffer + 2, kShown);
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    const long long wanted = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
    if (wanted < 0)
        return Decimal{{}, 0, result.negative};
    const int count = static_cast<int>(std::min<long long>(wanted, kShown));
    bool up = all[count] >= '5';
    if (all[count] == '5' && all.find_first_not_of('0', count + 1) == std::string::npos) {
        // Possibly an exact half: look at every digit of the binary value (at most 767 of them).
        std::string exact(1100, '\0');
        std::snprintf(exact.data(), exact.size(), "%.780e", magnitude);
        const char next = count == 0 ? exact[0] : exact[count + 1];
        up = next >= '5';
    }
    result.digits = all.substr(0, count);
    result.exponent = exponent;
    if (up) {
        int i = count - 1;
        while (i >= 0 && result.digits[i] == '9')
            result.digits[i--] = '0';
        if (i >= 0) {
            ++result.digits[i];
        } else {
            result.digits.insert(result.digits.begin(), '1');
            ++result.exponent;
        }
    }
    const std::size_t last = result.digits.find_last_not_of('0');
    result.digits.erase(last == std::string::npos ? 0 : last + 1);
    if (result.digits.empty())
        result.exponent = 0;
    return result;
}

char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

// "1,5E-7", "1E20": the general form's scientific notation.
std::string ScientificText(const Decimal& d, const FormatSettings& settings)
{
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (d.digits.size() > 1) {
        text += settings.DecimalSeparator;
        text.append(d.digits, 1);
    }
    text += 'E';
    text += std::to_string(d.exponent - 1);
    return text;
}

// Integer digits of d (at least "0"), with thousands separators when asked for.
std::string IntegerDigits(const Decimal& d, bool grouped, char separator)
{
    if (d.exponent <= 0)
        return "0";
    std::string text;
    for (int index = 0; index < d.exponent; ++index) {
        text += DigitAt(d, index);
        const int power = d.exponent - 1 - index;
        if (grouped && power > 0 && power % 3 == 0)
            text += separator;
    }
    return text;
}

std::string SpecialValueText(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string GeneralText(double value, int precision, const FormatSettings& settings)
{
    const Decimal d = ToDecimal(value, precision, 9999);
    if (d.digits.empty())
        return "0";
    if (d.exponent > precision || d.exponent < -3)
        return ScientificText(d, settings);
    std::string text = d.negative ? "-" : "";
    text += IntegerDigits(d, false, 0);
    if (static_cast<int>(d.digits.size()) > d.exponent) {
        text += settings.DecimalSeparator;
        // Negative indexes are the zeros right after the point of a value below 0.1.
        for (int index = d.exponent; index < static_cast<int>(d.digits.size()); ++index)
            text += DigitAt(d, index);
    }
    return text;
}

// ---- FormatFloat ---------------------------------------------------------------------------------

// What one section of a pattern asks for.
struct SectionLayout {
    int digitCount = 0;         // digit places before any exponent
    int decimalIndex = -1;      // digit places before the decimal point
    int firstForced = INT32_MAX; // first "0" place: from there on integer places always show a digit
    int lastForced = 0;         // places up to here always show a digit after the point
    bool thousands = false;
    bool scientific = false;
};

// Splits a pattern at ";" outside quoted text.
std::array<std::string_view, 3> Sections(std::string_view pattern)
{
    std::array<std::string_view, 3> sections;
    std::size_t start = 0;
    int index = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= pattern.size() && index < 3; ++i) {
        const char c = i < pattern.size() ? pattern[i] : ';';
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (i == pattern.size())
                sections[index++] = pattern.substr(start);
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            sections[index++] = pattern.substr(start, i - start);
            start = i + 1;
        }
    }
    return sections;
}

std::size_t SkipQuoted(std::string_view section, std::size_t i)
{
    const char quote = section[i];
    std::size_t end = section.find(quote, i + 1);
    return end == std::string_view::npos ? section.size() : end + 1;
}

bool IsExponentAt(std::string_view section, std::size_t i)
{
    return (section[i] == 'E' || section[i] == 'e') && i + 1 < section.size() &&
           (section[i + 1] == '+' || section[i + 1] == '-');
}

SectionLayout ScanSection(std::string_view section)
{
    SectionLayout layout;
    for (std::size_t i = 0; i < section.size();) {
        const char c = section[i];
        if (c == '\'' || c == '"') {
            i = SkipQuoted(section, i);
            continue;
        }
        if (c == '0' || c == '#') {
            if (c == '0') {
                layout.firstForced = std::min(layout.firstForced, layout.digitCount);
                layout.lastForced = layout.digitCount + 1;
            }
            ++layout.digitCount;
        } else if (c == '.') {
            if (layout.decimalIndex < 0)
                layout.decimalIndex = layout.digitCount;
        } else if (c == ',') {
            layout.thousands = true;
        } else if (IsExponentAt(section, i) && !layout.scientific) {
            layout.scientific = true;
            i += 2;
            while (i < section.size() && section[i] == '0')
                ++i;
            continue;
        }
        ++i;
    }
    if (layout.decimalIndex < 0)
        layout.decimalIndex = layout.digitCount;
    return layout;
}

// Writes the section with the digits of d. `integerDigits` is how many digits of d stand before the
// point (the value's own exponent, or the mantissa width in scientific form); `exponent` is what the
// exponent part shows.
std::string ApplySection(std::string_view section, const SectionLayout& layout, const Decimal& d, int integerDigits,
                         int exponent, bool minus, const FormatSettings& settings)
{
    std::string out = minus ? "-" : "";
    const int length = static_cast<int>(d.digits.size());
    auto emitIntegerDigit = [&](int power) {
        out += DigitAt(d, integerDigits - 1 - power);
        if (layout.thousands && power > 0 && power % 3 == 0)
            out += settings.ThousandSeparator;
    };
    int place = 0;
    bool pointWritten = false;
    bool exponentWritten = false;
    for (std::size_t i = 0; i < section.size();) {
        const char c = section[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = section.find(c, i + 1);
            const std::size_t stop = close == std::string_view::npos ? section.size() : close;
            out.append(section.substr(i + 1, stop - i - 1));
            i = close == std::string_view::npos ? section.size() : close + 1;
            continue;
        }
        if (c == '0' || c == '#') {
            const int power = layout.decimalIndex - 1 - place;
            if (place < layout.decimalIndex) {
                if (place == 0)
                    for (int p = integerDigits - 1; p > power; --p)
                        emitIntegerDigit(p);
                if (power < integerDigits || place >= layout.firstForced)
                    emitIntegerDigit(power);
            } else {
                const int index = integerDigits - 1 - power;
                if (index < length)
                    out += DigitAt(d, index);
                else if (place < layout.lastForced)
                    out += '0';
            }
            ++place;
        } else if (c == '.') {
            if (!pointWritten && (layout.lastForced > layout.decimalIndex || length > integerDigits))
                out += settings.DecimalSeparator;
            pointWritten = true;
        } else if (c == ',') {
            // Only switches grouping on.
        } else if (IsExponentAt(section, i) && layout.scientific && !exponentWritten) {
            exponentWritten = true;
            out += c;
            const bool alwaysSign = section[i + 1] == '+';
            i += 2;
            int width = 0;
            while (i < section.size() && section[i] == '0') {
                ++width;
                ++i;
            }
            if (exponent < 0)
                out += '-';
            else if (alwaysSign)
                out += '+';
            std::string number = std::to_string(std::abs(exponent));
            if (static_cast<int>(number.size()) < std::min(width, 4))
                number.insert(0, std::min(width, 4) - number.size(), '0');
            out += number;
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// ---- Numbers to text -----------------------------------------------------------------------------

std::string FloatToStrF(double value, FloatFormat format, int precision, int digits, const FormatSettings& settings);

std::string FloatToStr(double value, const FormatSettings& settings)
{
    return reference::FloatToStrF(value, FloatFormat::General, 15, 0, settings);
}

std::string FloatToStrF(double value, FloatFormat format, int precision, int digits, const FormatSettings& settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    precision = std::clamp(precision, 1, 18);
    digits = std::clamp(digits, 0, 18);
    if (format == FloatFormat::General)
        return GeneralText(value, precision, settings);
    const Decimal d = ToDecimal(value, precision, digits);
    if (d.exponent > precision)
        return GeneralText(value, precision, settings);
    std::string text = d.negative && !d.digits.empty() ? "-" : "";
    text += IntegerDigits(d, format == FloatFormat::Number, settings.ThousandSeparator);
    if (digits > 0) {
        text += settings.DecimalSeparator;
        for (int place = 0; place < digits; ++place)
            text += DigitAt(d, d.exponent + place);
    }
    return text;
}

std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings)
{
    if (!std::isfinite(value))
        return SpecialValueText(value);
    const auto sections = Sections(pattern);
    if (sections[0].empty() && sections[1].empty() && sections[2].empty())
        return reference::FloatToStr(value, settings);
    auto format = [&](std::string_view section, bool minusAllowed, bool& roundedToZero) {
        const SectionLayout layout = ScanSection(section);
        Decimal d;
        int integerDigits = 0;
        int exponent = 0;
        if (layout.scientific) {
            d = ToDecimal(value, std::clamp(layout.digitCount, 1, 15), 9999);
            integerDigits = layout.decimalIndex;
            exponent = d.digits.empty() ? 0 : d.exponent - layout.decimalIndex;
        } else {
            d = ToDecimal(value, 15, layout.digitCount - layout.decimalIndex);
            integerDigits = d.exponent;
        }
        roundedToZero = d.digits.empty();
        if (!layout.scientific && d.exponent > 18)
            return reference::FloatToStr(value, settings);
        return ApplySection(section, layout, d, integerDigits, exponent, minusAllowed && d.negative && !roundedToZero,
                            settings);
    };
    std::string_view chosen = sections[0];
    bool ownSign = true;
    if (value < 0 && !sections[1].empty()) {
        chosen = sections[1];
        ownSign = false;
    } else if (value == 0 && !sections[2].empty()) {
        chosen = sections[2];
    }
    bool roundedToZero = false;
    std::string text = format(chosen, ownSign, roundedToZero);
    if (roundedToZero && value != 0 && !sections[2].empty())
        text = format(sections[2], false, roundedToZero);
    return text;
}


} // namespace reference

// Settings with "." and "," and the Russian ones (a no-break space between thousands, "," for the point).
FormatSettings PointSettings()
{
    FormatSettings s = FormatSettings::Russian();
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
}

// The pattern families of templates and of the platform's documentation, with odd corners: empty
// sections, many places, exponents of every width and sign rule, literals.
const char* const kPatterns[] = {
    "",
    "0",
    "0.00",
    "#.##",
    "#",
    "##0.##",
    "#,##0",
    "#,##0.00",
    "#,##0.000000",
    "##,##0.0###",
    "#,##0.00;(#,##0.00)",
    "#,##0.00;;Zero",
    "#,##0.00;-#,##0.00;0",
    "0.00;-0.00;'none'",
    "0.0' rub.'",
    "\"N\"000",
    "00000.000",
    "0.###############",
    "0.0000000000000000000",
    "###############0.00",
    "0.000E+00",
    "#.###E-0",
    "0E+0",
    "0.00e-00",
    "000.000E-00",
    "#,##0.00E+000",
    "0.00000000000000E+0000",
    "#,##0.00;",
    ";#",
    "0.0;;",
};

const FloatFormat kFormats[] = {FloatFormat::General, FloatFormat::Fixed, FloatFormat::Number};

// Values of one family each, drawn from one generator.
class Values {
public:
    explicit Values(std::uint64_t seed) : random_(seed) {}

    double Next(std::size_t index)
    {
        switch (index % 9) {
        case 0: // any bit pattern: every exponent, NaNs and infinities among them
            return std::bit_cast<double>(random_());
        case 1: // subnormals
            return std::bit_cast<double>(random_() & 0x800FFFFFFFFFFFFFull);
        case 2: { // amounts with a few decimals, many of them stored just off a half (2.675)
            const double scale = std::pow(10.0, Uniform(0, 6));
            return Signed(static_cast<double>(random_() % 100'000'000'000ull) / scale);
        }
        case 3: // halves, quarters, eighths...: exact ties at some digit (0.125, 2.5, 1e15 + 0.5)
            return Signed(std::ldexp(static_cast<double>(random_() >> Uniform(11, 63)), -Uniform(0, 12)));
        case 4: // 1e15 to 1e17, where 15 significant digits stop covering the integer part
            return Signed(1e15 + std::ldexp(static_cast<double>(random_() >> 11), -53) * 99e15);
        case 5: // integers of 16 and 17 digits ending in 5, and ones next to them
            return Signed(static_cast<double>((random_() % 9'000'000'000'000'000ull + 1'000'000'000'000'000ull) / 10 *
                                                  10 +
                                              5) +
                          Uniform(-1, 1));
        case 6: { // next to powers of ten and to their halves
            const double power = std::pow(10.0, Uniform(-323, 308)) * (random_() % 2 ? 5 : 1);
            double value = power;
            for (int steps = Uniform(-3, 3); steps != 0; steps += steps > 0 ? -1 : 1)
                value = std::nextafter(value, steps > 0 ? INFINITY : 0.0);
            return Signed(value);
        }
        case 7: // everyday magnitudes, 1e-30 to 1e30
            return Signed(std::pow(10.0, std::uniform_real_distribution<double>(-30, 30)(random_)));
        default: // a short decimal as typed, then a little off it
            return Signed((static_cast<double>(random_() % 1'000'000) + 0.5 * (random_() % 2)) /
                          std::pow(10.0, Uniform(0, 8)));
        }
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    double Signed(double value) { return random_() % 2 ? -value : value; }

    std::mt19937_64 random_;
};

std::size_t ValueCount()
{
    if (const char* text = std::getenv("TALWICK_FORMAT_DIFFERENTIAL_VALUES"))
        return std::strtoull(text, nullptr, 10);
    return 200'000;
}

} // namespace

TEST(FormatDifferential, IdenticalTextsToTheSnprintfImplementation)
{
    std::vector<double> values = {
        0.0, -0.0, 0.5, -0.5, 0.125, 2.5, 2.675, 12.5, 25, 1e15 + 0.5, 1e15 - 0.5, 999999999999999.5,
        1e16 + 2, 1e17, 1e15, 1e22, 1e23, 1e-5, 0.1, 0.01, 0.05, 0.95, 9.5, 99.5, 999.996, 1234567.125,
        std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 5e-324, 2.2250738585072009e-308, 9007199254740993.0,
        4503599627370495.5, 0.3, 1.0 / 3, 2.0 / 3, 1e300, 1.7976931348623157e308, 1e-300, 5e-1, 5e20,
    };
    Values generator(20270105);
    const std::size_t count = ValueCount();
    while (values.size() < count)
        values.push_back(generator.Next(values.size()));

    const FormatSettings settings[] = {PointSettings(), FormatSettings::Russian()};
    constexpr std::size_t kPatternCount = std::size(kPatterns);
    std::size_t texts = 0;
    std::size_t mismatches = 0;
    auto check = [&](const std::string& expected, const std::string& actual, double value, const std::string& call) {
        ++texts;
        if (expected == actual)
            return;
        if (++mismatches <= 20) {
            char shown[40];
            std::snprintf(shown, sizeof shown, "%.17g", value);
            ADD_FAILURE() << call << " of " << shown << ": \"" << actual << "\", was \"" << expected << "\"";
        }
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        const FormatSettings& s = settings[i % 2];
        check(reference::FloatToStr(value, s), FloatToStr(value, s), value, "FloatToStr");
        for (const FloatFormat format : kFormats) {
            // Out of range now and then, to go through the clamping.
            const int precision = generator.Uniform(0, 20);
            const int digits = generator.Uniform(-1, 20);
            check(reference::FloatToStrF(value, format, precision, digits, s),
                  FloatToStrF(value, format, precision, digits, s), value,
                  "FloatToStrF(" + std::to_string(static_cast<int>(format)) + ", " + std::to_string(precision) +
                      ", " + std::to_string(digits) + ")");
        }
        for (const std::size_t pattern :
             {i % kPatternCount, static_cast<std::size_t>(generator.Uniform(0, kPatternCount - 1)),
              static_cast<std::size_t>(generator.Uniform(0, kPatternCount - 1))})
            check(reference::FormatFloat(kPatterns[pattern], value, s), FormatFloat(kPatterns[pattern], value, s),
                  value, std::string("FormatFloat(\"") + kPatterns[pattern] + "\")");
    }
    std::printf("%zu values, %zu texts compared, %zu different\n", values.size(), texts, mismatches);
    EXPECT_EQ(mismatches, 0u);
}
