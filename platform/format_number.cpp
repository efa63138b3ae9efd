#include "platform/format.h"

#include "platform/format_shared.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using format_text::Padded;

// ---- Decimal digits of a double ---------------------------------------------------------------

struct Decimal {
    std::string digits; // significant digits without trailing zeros; empty for zero
    int exponent = 0;   // the value is 0.digits times 10 to this power
    bool negative = false;
};

// The most significant digits any caller asks for.
constexpr int kMostDigits = 18;
// Digits of the first look at a value: enough to tell every double apart.
constexpr int kProbeDigits = 17;

// `count` (1..41) significant digits of magnitude, correctly rounded from its binary value, into out;
// returns the power of ten of the first digit.
int ScientificDigits(double magnitude, int count, char* out)
{
    char buffer[64];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, count - 1).ptr;
    out[0] = buffer[0];
    if (count > 1)
        std::memcpy(out + 1, buffer + 2, static_cast<std::size_t>(count - 1));
    const char* sign = buffer + (count > 1 ? count + 2 : 2); // after the "e"
    int power = 0;
    std::from_chars(sign + 1, end, power);
    return *sign == '-' ? -power : power;
}

// When magnitude lies exactly halfway between two numbers whose last digit stands for 10^(place + 1),
// the integer magnitude / 10^place (which then ends in 5).
std::optional<std::uint64_t> ExactHalf(double magnitude, int place)
{
    // magnitude = odd * 2^binaryPower; it is such a half when binaryPower == place and the odd part,
    // divided by 5^place, leaves a multiple of 5.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    std::uint64_t odd = bits & ((std::uint64_t{1} << 52) - 1);
    const int biased = static_cast<int>(bits >> 52);
    int binaryPower = -1074;
    if (biased != 0) {
        odd |= std::uint64_t{1} << 52;
        binaryPower = biased - 1075;
    }
    const int zeros = std::countr_zero(odd);
    odd >>= zeros;
    binaryPower += zeros;
    if (binaryPower != place)
        return std::nullopt;
    std::uint64_t fives = 1;
    if (place < 0) {
        // The quotient is odd * 5^-place; with at most kMostDigits + 1 digits it stays far below 2^64.
        for (int i = 0; i < -place; ++i) {
            if (fives > UINT64_MAX / 5 / odd)
                return std::nullopt;
            fives *= 5;
        }
        return odd * fives;
    }
    for (int i = 0; i <= place; ++i) {
        if (fives > odd / 5)
            return std::nullopt;
        fives *= 5;
    }
    if (odd % fives != 0)
        return std::nullopt;
    return odd / (fives / 5);
}

// The power of ten of the first digit of a magnitude whose 17 digits round to exactly 10^probePower:
// it may lie just below that power.
int FirstPowerNearPowerOfTen(double magnitude, int probePower)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (probePower >= 0 && probePower <= 22) // exact doubles
        return magnitude < kPowers[probePower] ? probePower - 1 : probePower;
    char digits[41];
    return ScientificDigits(magnitude, 41, digits);
}

// |value| rounded to at most `precision` (at most kMostDigits) significant digits and at most
// `decimals` digits after the point. Halves round away from zero, as the platform's float-to-text
// routines do, judged on the exact binary value (2.675 is stored below the half and stays 2.67).
Decimal ToDecimal(double value, int precision, int decimals)
{
    Decimal result;
    result.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0)
        return result;
    char probe[kProbeDigits];
    const int probePower = ScientificDigits(magnitude, kProbeDigits, probe);
    int firstPower = probePower;
    if (probe[0] == '1' && std::all_of(probe + 1, probe + kProbeDigits, [](char c) { return c == '0'; }))
        firstPower = FirstPowerNearPowerOfTen(magnitude, probePower);
    const int exponent = firstPower + 1;
    const long long wanted = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
    if (wanted < 0)
        return result;
    const int count = static_cast<int>(std::min<long long>(wanted, kMostDigits));
    // The place of the first digit dropped; only an exact half there rounds differently from the
    // correctly rounded digits that to_chars gives (which round such halves to even).
    const int dropped = firstPower - count;
    char digits[kMostDigits + 1];
    int length = count;
    result.exponent = exponent;
    // Adds one to the kept digits, carrying into a new first digit when they were all nines.
    auto roundUp = [&] {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            length = 1;
            ++result.exponent;
        }
    };
    auto isHalfTail = [&] {
        return probe[count] == '5' &&
               std::all_of(probe + count + 1, probe + kProbeDigits, [](char c) { return c == '0'; });
    };
    char half[24];
    const auto quotient = ExactHalf(magnitude, dropped);
    if (quotient && std::to_chars(half, half + sizeof half, *quotient).ptr == half + count + 1) {
        // Every digit is known: the kept ones are the quotient's but its last (the 5).
        std::memcpy(digits, half, static_cast<std::size_t>(count));
        roundUp();
    } else if (firstPower == probePower && (count == kProbeDigits || (count < kProbeDigits && !isHalfTail()))) {
        // The 17 digits decide: no rounding boundary of `count` digits lies between them and the value.
        std::memcpy(digits, probe, static_cast<std::size_t>(count));
        if (count < kProbeDigits && probe[count] >= '5')
            roundUp();
    } else if (count > 0) {
        result.exponent = ScientificDigits(magnitude, count, digits) + 1;
    } else {
        // Rounded to no digit: up from half of 10^exponent. Not exactly a half, and too close to one
        // for 17 digits to tell: ask for every digit of the binary value (at most 767).
        char exact[800];
        std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 780);
        if (exact[0] >= '5')
            roundUp();
    }
    while (length > 0 && digits[length - 1] == '0')
        --length;
    result.digits.assign(digits, static_cast<std::size_t>(length));
    if (length == 0)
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

} // namespace

// ---- Numbers to text -----------------------------------------------------------------------------

std::string FloatToStr(double value, const FormatSettings& settings)
{
    return FloatToStrF(value, FloatFormat::General, 15, 0, settings);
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
        return FloatToStr(value, settings);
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
            return FloatToStr(value, settings);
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

std::string CurrToStr(std::int64_t scaled, const FormatSettings& settings)
{
    const bool negative = scaled < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 10000);
    std::string fraction = Padded(static_cast<int>(magnitude % 10000), 4);
    const std::size_t last = fraction.find_last_not_of('0');
    if (last != std::string::npos) {
        text += settings.DecimalSeparator;
        text.append(fraction, 0, last + 1);
    }
    return text;
}
