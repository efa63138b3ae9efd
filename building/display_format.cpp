#include "building/display_format.h"

#include "building/script/parser.h"
#include "platform/char_class.h"
#include "platform/format.h"
#include "report/engine.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

// A Boolean pair's text for true is a short string.
constexpr std::size_t kMaxPairPartLength = 255;

bool IsBlankText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

// The decimal separator of the parser's settings changed for one number, and put back however the
// formatting ends.
class DecimalSeparatorScope {
public:
    DecimalSeparatorScope(FormatSettings& settings, char separator)
        : settings_(settings), saved_(settings.DecimalSeparator)
    {
        // A word without a separator (the suffix "#2", or "#N" alone) keeps the program's.
        if (separator != 0)
            settings_.DecimalSeparator = separator;
    }
    ~DecimalSeparatorScope() { settings_.DecimalSeparator = saved_; }
    DecimalSeparatorScope(const DecimalSeparatorScope&) = delete;
    DecimalSeparatorScope& operator=(const DecimalSeparatorScope&) = delete;

private:
    FormatSettings& settings_;
    char saved_;
};

std::string FormatNumber(const Variant& value, std::int32_t subtype, int decimals, const std::string& formatText,
                         const FormatSettings& settings)
{
    const double number = value.ToDouble(settings);
    switch (subtype) {
    case 0:
        return FormatFloat("##0." + RepeatChar('#', decimals), number, settings);
    case 1:
        return FloatToStrF(number, FloatFormat::Fixed, 15, decimals, settings);
    case 2:
        return FormatFloat("#,##0." + RepeatChar('#', decimals), number, settings);
    case 3:
        return FloatToStrF(number, FloatFormat::Number, 15, decimals, settings);
    case display_format::kCustomSubtype:
        return FormatFloat(formatText, number, settings);
    default:
        return {};
    }
}

std::string FormatDateOrTime(const Variant& value, std::int32_t subtype, const std::string& formatText,
                             std::span<const std::string> patterns, const FormatSettings& settings)
{
    const double dateTime = value.ToDateTime(settings);
    if (subtype == display_format::kCustomSubtype)
        return FormatDateTime(formatText, dateTime, settings);
    if (subtype < 0 || static_cast<std::size_t>(subtype) >= patterns.size())
        return {};
    return FormatDateTime(patterns[static_cast<std::size_t>(subtype)], dateTime, settings);
}

std::string FormatBoolean(const Variant& value, const std::string& pair, const FormatSettings& settings)
{
    const std::size_t semicolon = pair.find(';');
    if (value.ToInteger(settings) == 0)
        return semicolon == std::string::npos ? std::string() : pair.substr(0, semicolon);
    return semicolon == std::string::npos ? pair : pair.substr(semicolon + 1, kMaxPairPartLength);
}

} // namespace

std::string RepeatChar(char c, int n)
{
    return n > 0 ? std::string(static_cast<std::size_t>(n), c) : std::string();
}

std::string LongDateText(const Variant& value, const FormatSettings& settings)
{
    return FormatLongDate(value.ToDateTime(settings), settings);
}

void ParseFormatSuffix(std::string suffix, std::int32_t& format, std::string& formatText)
{
    using namespace display_format;
    const char first = suffix.empty() ? '\0' : suffix.front();
    if (IsDigit(first) || first == 'N' || first == 'n') {
        if (IsDigit(first))
            suffix.insert(suffix.begin(), 'N');
        const bool fixed = suffix.size() > 1 && IsDigit(suffix[1]);
        std::int32_t decimals = 0;
        char separator = '\0';
        // The rightmost separator counts; digits before it (a width) are not used.
        for (std::size_t i = suffix.size(); i-- > 1;) {
            const char c = suffix[i];
            if (c != ',' && c != '-' && c != '.')
                continue;
            separator = c;
            suffix[i] = '.';
            if (fixed) {
                std::size_t end = i + 1;
                while (end < suffix.size() && IsDigit(suffix[end]))
                    ++end;
                decimals = std::min(StrToInt(std::string_view(suffix).substr(i + 1, end - i - 1)), kMaxDecimals);
            }
            break;
        }
        if (!fixed)
            suffix.erase(0, 1);
        format = Word(kNumber, fixed ? 1 : kCustomSubtype, decimals, separator);
    } else if (first == 'D' || first == 'd' || first == 'T' || first == 't') {
        // A time pattern goes through the date category too: both take the same letters.
        format = Word(kDate, kCustomSubtype, 0, '\0');
        suffix.erase(0, 1);
    } else if (first == 'B' || first == 'b') {
        format = Word(kBoolean, kCustomSubtype, 0, '\0');
        suffix.erase(0, 1);
    }
    formatText = std::move(suffix);
}

std::string ApplyDisplayFormat(TfrGlobals& engine, const Variant& value, std::int32_t format,
                               const std::string& formatText)
{
    using namespace display_format;
    if (value.IsEmpty() || value.IsNull() || (value.IsString() && IsBlankText(value.StringValue())))
        return {};
    FormatSettings& settings = engine.SharedParser->Settings;
    const std::int32_t subtype = Subtype(format);
    try {
        switch (Category(format)) {
        case kText:
            return value.ToString(settings);
        case kNumber: {
            DecimalSeparatorScope separator(settings, Separator(format));
            return FormatNumber(value, subtype, Decimals(format), formatText, settings);
        }
        case kDate:
            if (subtype == 3)
                return LongDateText(value, settings);
            // The fourth date pattern is loaded but not used: subtype 3 is the long date.
            return FormatDateOrTime(value, subtype, formatText, std::span<const std::string>(engine.DateFormats).first(3),
                                    settings);
        case kTime:
            return FormatDateOrTime(value, subtype, formatText, engine.TimeFormats, settings);
        case kBoolean:
            if (subtype == kCustomSubtype)
                return FormatBoolean(value, formatText, settings);
            if (static_cast<std::size_t>(subtype) >= engine.BooleanFormats.size())
                return {};
            return FormatBoolean(value, engine.BooleanFormats[static_cast<std::size_t>(subtype)], settings);
        default:
            return {};
        }
    } catch (const TalwickError&) {
        return value.ToString(settings);
    }
}
