#include "platform/format.h"

#include "platform/format_shared.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <string>

namespace {

using format_text::StartsWithNoCase;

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

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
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

// ---- Text to dates and times --------------------------------------------------------------------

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
