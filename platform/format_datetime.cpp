#include "platform/format.h"

#include "platform/format_shared.h"

#include <algorithm>
#include <string>

namespace {

using format_text::Padded;
using format_text::StartsWithNoCase;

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

} // namespace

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
