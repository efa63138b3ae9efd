#include "platform/format.h"

#include "platform/char_class.h"
#include "platform/codepage.h"
#include "platform/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

std::string Quoted(std::string_view text)
{
    std::string message = "'";
    message.append(text);
    message += "'";
    return message;
}

// The value a Try... reader gives, or the platform's message "'text' is not a valid <what>".
template <typename T, typename Reader>
T ValueOrConvertError(std::string_view text, const char* what, Reader&& read)
{
    T value{};
    if (!read(value))
        throw ConvertError(Quoted(text) + " is not a valid " + what);
    return value;
}

std::string Program(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

template <std::size_t N>
std::array<std::string, N> ProgramTexts(const char* const (&utf8)[N])
{
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = Program(utf8[i]);
    return texts;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (at > text.size() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (AsciiUpper(text[at + i]) != AsciiUpper(word[i]))
            return false;
    return true;
}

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

// ---- Dates -----------------------------------------------------------------------------------------

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr std::int64_t kDaysTo1899_12_30 = -25569; // DaysFromCivil(1899, 12, 30)
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr double kFirstDay = -693593.0;   // 0001-01-01
constexpr double kPastLastDay = 2958466.0; // 10000-01-01

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

std::string Padded(int number, int width)
{
    std::string text = std::to_string(number);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

class DateTimeWriter {
public:
    DateTimeWriter(double value, const FormatSettings& settings)
        : parts_(DecodeDateTime(value)), settings_(settings)
    {
    }

    void Append(std::string& out, std::string_view pattern, int level);

private:
    bool UsesTwelveHourClock(std::string_view pattern, std::size_t from) const;
    void AppendNested(std::string& out, std::string_view pattern, int level)
    {
        // Formats that name further formats stop after two levels, so a format naming itself ends.
        if (level < 2)
            Append(out, pattern, level + 1);
    }

    DateTimeParts parts_;
    const FormatSettings& settings_;
};

bool DateTimeWriter::UsesTwelveHourClock(std::string_view pattern, std::size_t from) const
{
    bool quoted = false;
    for (std::size_t i = from; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == 'A' || c == 'a')) {
            return StartsWithNoCase(pattern, i, "AM/PM") || StartsWithNoCase(pattern, i, "A/P") ||
                   StartsWithNoCase(pattern, i, "AMPM");
        } else if (!quoted && (c == 'H' || c == 'h')) {
            return false;
        }
    }
    return false;
}

void DateTimeWriter::Append(std::string& out, std::string_view pattern, int level)
{
    char lastLetter = 0;
    bool twelveHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char original = pattern[i];
        char token = AsciiUpper(original);
        std::size_t count = 1;
        while (i + count < pattern.size() && AsciiUpper(pattern[i + count]) == token && token >= 'A' && token <= 'Z')
            ++count;
        if (token >= 'A' && token <= 'Z') {
            if (token == 'M' && lastLetter == 'H')
                token = 'N';
            lastLetter = token;
        }
        const int n = static_cast<int>(count);
        switch (token) {
        case 'Y':
            out += n <= 2 ? Padded(parts_.Year % 100, 2) : Padded(parts_.Year, 4);
            break;
        case 'M':
            if (n <= 2)
                out += Padded(parts_.Month, n);
            else
                out += n == 3 ? settings_.ShortMonthNames[parts_.Month - 1] : settings_.LongMonthNames[parts_.Month - 1];
            break;
        case 'D':
            if (n <= 2)
                out += Padded(parts_.Day, n);
            else if (n == 3)
                out += settings_.ShortDayNames[parts_.DayOfWeek - 1];
            else if (n == 4)
                out += settings_.LongDayNames[parts_.DayOfWeek - 1];
            else
                AppendNested(out, n == 5 ? settings_.ShortDateFormat : settings_.LongDateFormat, level);
            break;
        case 'H': {
            twelveHour = twelveHour || UsesTwelveHourClock(pattern, i + count);
            int hour = parts_.Hour;
            if (twelveHour)
                hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
            out += Padded(hour, std::min(n, 2));
            break;
        }
        case 'N':
            out += Padded(parts_.Minute, std::min(n, 2));
            break;
        case 'S':
            out += Padded(parts_.Second, std::min(n, 2));
            break;
        case 'Z':
            out += Padded(parts_.Millisecond, n >= 3 ? 3 : 1);
            break;
        case 'T':
            AppendNested(out, n == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, level);
            break;
        case 'C':
            AppendNested(out, settings_.ShortDateFormat, level);
            if (parts_.Hour != 0 || parts_.Minute != 0 || parts_.Second != 0) {
                out += ' ';
                AppendNested(out, settings_.LongTimeFormat, level);
            }
            break;
        case 'A': {
            const bool afternoon = parts_.Hour >= 12;
            if (StartsWithNoCase(pattern, i, "AM/PM")) {
                out.append(pattern.substr(i + (afternoon ? 3 : 0), 2));
                twelveHour = true;
                count = 5;
            } else if (StartsWithNoCase(pattern, i, "A/P")) {
                out += pattern[i + (afternoon ? 2 : 0)];
                twelveHour = true;
                count = 3;
            } else if (StartsWithNoCase(pattern, i, "AMPM")) {
                out += afternoon ? settings_.TimePMString : settings_.TimeAMString;
                twelveHour = true;
                count = 4;
            } else if (StartsWithNoCase(pattern, i, "AAAA")) {
                out += settings_.LongDayNames[parts_.DayOfWeek - 1];
                count = 4;
            } else if (StartsWithNoCase(pattern, i, "AAA")) {
                out += settings_.ShortDayNames[parts_.DayOfWeek - 1];
                count = 3;
            } else {
                out += original;
                count = 1;
            }
            break;
        }
        case '/':
            out += settings_.DateSeparator;
            break;
        case ':':
            out += settings_.TimeSeparator;
            break;
        case '\'':
        case '"': {
            const std::size_t end = pattern.find(original, i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            count = (end == std::string_view::npos ? pattern.size() : end + 1) - i;
            break;
        }
        default:
            // Letters without a meaning and every other character stand for themselves, one at a time.
            out += original;
            count = 1;
            break;
        }
        i += count;
    }
}

// ---- Reading dates and times ---------------------------------------------------------------------

class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    std::size_t Position() const { return pos_; }
    void SetPosition(std::size_t pos) { pos_ = pos; }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }

    // Up to four digits, after blanks.
    bool Number(int& number, int& digits)
    {
        SkipBlanks();
        std::size_t i = pos_;
        int value = 0;
        while (i < text_.size() && IsDigit(text_[i]) && value < 1000)
            value = value * 10 + (text_[i++] - '0');
        if (i == pos_)
            return false;
        digits = static_cast<int>(i - pos_);
        number = value;
        pos_ = i;
        return true;
    }

    bool Char(char c)
    {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Word(std::string_view word)
    {
        if (word.empty())
            return false;
        SkipBlanks();
        if (!StartsWithNoCase(text_, pos_, word))
            return false;
        pos_ += word.size();
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

DateOrder DateOrderOf(std::string_view format)
{
    for (char c : format) {
        switch (AsciiUpper(c)) {
        case 'Y':
            return DateOrder::YearMonthDay;
        case 'M':
            return DateOrder::MonthDayYear;
        case 'D':
            return DateOrder::DayMonthYear;
        default:
            break;
        }
    }
    return DateOrder::MonthDayYear;
}

bool ScanDate(TextScanner& scanner, double& date, const FormatSettings& settings)
{
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(scanner.Number(n1, l1) && scanner.Char(settings.DateSeparator) && scanner.Number(n2, l2)))
        return false;
    const DateOrder order = DateOrderOf(settings.ShortDateFormat);
    int year = 0, month = 0, day = 0;
    if (scanner.Char(settings.DateSeparator)) {
        if (!scanner.Number(n3, l3))
            return false;
        int yearDigits = l3;
        switch (order) {
        case DateOrder::MonthDayYear:
            year = n3, month = n1, day = n2;
            break;
        case DateOrder::DayMonthYear:
            year = n3, month = n2, day = n1;
            break;
        case DateOrder::YearMonthDay:
            year = n1, month = n2, day = n3, yearDigits = l1;
            break;
        }
        if (yearDigits <= 2) {
            const int windowStart = CurrentYear() - settings.TwoDigitYearCenturyWindow;
            year += windowStart / 100 * 100;
            if (settings.TwoDigitYearCenturyWindow > 0 && year < windowStart)
                year += 100;
        }
    } else {
        year = CurrentYear();
        if (order == DateOrder::DayMonthYear)
            day = n1, month = n2;
        else
            month = n1, day = n2;
    }
    scanner.SkipBlanks();
    return TryEncodeDate(year, month, day, date);
}

bool ScanTime(TextScanner& scanner, double& time, const FormatSettings& settings)
{
    int baseHour = -1;
    if (scanner.Word(settings.TimeAMString) || scanner.Word("AM"))
        baseHour = 0;
    else if (scanner.Word(settings.TimePMString) || scanner.Word("PM"))
        baseHour = 12;
    int hour = 0, minute = 0, second = 0, millisecond = 0, digits = 0;
    if (!scanner.Number(hour, digits))
        return false;
    if (scanner.Char(settings.TimeSeparator)) {
        if (!scanner.Number(minute, digits))
            return false;
        if (scanner.Char(settings.TimeSeparator)) {
            if (!scanner.Number(second, digits))
                return false;
            if (scanner.Char(settings.DecimalSeparator) && !scanner.Number(millisecond, digits))
                return false;
        }
    }
    if (baseHour < 0) {
        if (scanner.Word(settings.TimeAMString) || scanner.Word("AM"))
            baseHour = 0;
        else if (scanner.Word(settings.TimePMString) || scanner.Word("PM"))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        hour = (hour == 12 ? 0 : hour) + baseHour;
    }
    scanner.SkipBlanks();
    return TryEncodeTime(hour, minute, second, millisecond, time);
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------------

FormatSettings FormatSettings::Russian()
{
    FormatSettings s;
    s.LongDateFormat = Program("d mmmm yyyy 'г.'");
    s.ShortMonthNames = ProgramTexts(
        {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"});
    s.LongMonthNames = ProgramTexts({"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"});
    s.GenitiveMonthNames = ProgramTexts({"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                         "августа", "сентября", "октября", "ноября", "декабря"});
    s.ShortDayNames = ProgramTexts({"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"});
    s.LongDayNames =
        ProgramTexts({"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"});
    return s;
}

const FormatSettings& DefaultFormatSettings()
{
    static const FormatSettings settings = FormatSettings::Russian();
    return settings;
}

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

// ---- Text to numbers -----------------------------------------------------------------------------

bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        plain += text[i++];
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == settings.DecimalSeparator) {
        plain += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            plain += text[i++];
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        int exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            plain += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i != text.size())
        return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (error != std::errc() || end != plain.data() + plain.size())
        return false;
    value = parsed;
    return true;
}

double StrToFloat(std::string_view text, const FormatSettings& settings)
{
    return ValueOrConvertError<double>(text, "floating point value",
                                       [&](double& value) { return TryStrToFloat(text, value, settings); });
}

bool TryStrToInt(std::string_view text, std::int32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    if (base == 16) {
        // Hexadecimal texts cover the whole 32-bit pattern ($FFFFFFFF is -1).
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const auto bits = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        value = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(bits)) : bits;
        return true;
    }
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return false;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));
    return true;
}

std::int32_t StrToInt(std::string_view text)
{
    return ValueOrConvertError<std::int32_t>(text, "integer value",
                                             [&](std::int32_t& value) { return TryStrToInt(text, value); });
}

// ---- Dates ---------------------------------------------------------------------------------------

bool TryEncodeDate(int year, int month, int day, double& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    date = static_cast<double>(DaysFromCivil(year, month, day) - kDaysTo1899_12_30);
    return true;
}

double EncodeDate(int year, int month, int day)
{
    double date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw ConvertError("Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& time)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    time = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / kMillisecondsPerDay;
    return true;
}

double EncodeTime(int hour, int minute, int second, int millisecond)
{
    double time = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, time))
        throw ConvertError("Invalid argument to time encode");
    return time;
}

DateTimeParts DecodeDateTime(double dateTime)
{
    if (!(dateTime >= kFirstDay - 1 && dateTime < kPastLastDay))
        throw ConvertError("Invalid date-time value");
    double whole = std::trunc(dateTime);
    // The time of day is the fraction's magnitude, also before 1899-12-30.
    std::int64_t milliseconds = RoundHalfEven(std::fabs(dateTime - whole) * kMillisecondsPerDay);
    if (milliseconds >= 86400000) {
        milliseconds = 0;
        whole += dateTime < 0 ? -1 : 1;
    }
    if (whole < kFirstDay || whole >= kPastLastDay)
        throw ConvertError("Invalid date-time value");
    DateTimeParts parts;
    const auto serial = static_cast<std::int64_t>(whole);
    CivilFromDays(serial + kDaysTo1899_12_30, parts.Year, parts.Month, parts.Day);
    parts.Hour = static_cast<int>(milliseconds / 3600000);
    parts.Minute = static_cast<int>(milliseconds / 60000 % 60);
    parts.Second = static_cast<int>(milliseconds / 1000 % 60);
    parts.Millisecond = static_cast<int>(milliseconds % 1000);
    // 1899-12-30 was a Saturday.
    parts.DayOfWeek = static_cast<int>(((serial - 1) % 7 + 7) % 7) + 1;
    return parts;
}

std::string FormatDateTime(std::string_view pattern, double dateTime, const FormatSettings& settings)
{
    std::string out;
    DateTimeWriter writer(dateTime, settings);
    writer.Append(out, pattern.empty() ? std::string_view("c") : pattern, 0);
    return out;
}

std::string DateTimeToStr(double dateTime, const FormatSettings& settings)
{
    return FormatDateTime("c", dateTime, settings);
}

std::string FormatLongDate(double dateTime, const FormatSettings& settings)
{
    FormatSettings genitive = settings;
    genitive.LongMonthNames = settings.GenitiveMonthNames;
    return FormatDateTime(settings.LongDateFormat, dateTime, genitive);
}

bool TryStrToDate(std::string_view text, double& date, const FormatSettings& settings)
{
    TextScanner scanner(text);
    return ScanDate(scanner, date, settings) && scanner.AtEnd();
}

double StrToDate(std::string_view text, const FormatSettings& settings)
{
    return ValueOrConvertError<double>(text, "date", [&](double& value) { return TryStrToDate(text, value, settings); });
}

bool TryStrToTime(std::string_view text, double& time, const FormatSettings& settings)
{
    TextScanner scanner(text);
    return ScanTime(scanner, time, settings) && scanner.AtEnd();
}

double StrToTime(std::string_view text, const FormatSettings& settings)
{
    return ValueOrConvertError<double>(text, "time", [&](double& value) { return TryStrToTime(text, value, settings); });
}

bool TryStrToDateTime(std::string_view text, double& dateTime, const FormatSettings& settings)
{
    TextScanner scanner(text);
    double date = 0;
    double time = 0;
    if (ScanDate(scanner, date, settings) && (scanner.AtEnd() || (ScanTime(scanner, time, settings) && scanner.AtEnd()))) {
        dateTime = date >= 0 ? date + time : date - time;
        return true;
    }
    return TryStrToTime(text, dateTime, settings);
}

double StrToDateTime(std::string_view text, const FormatSettings& settings)
{
    return ValueOrConvertError<double>(text, "date and time",
                                       [&](double& value) { return TryStrToDateTime(text, value, settings); });
}
