#pragma once
// Number and date texts, the way the platform's conversion routines write and read them, always on an
// explicit FormatSettings value (never the process locale). Text is code-page bytes (program code page).
// Date-time values are days since 1899-12-30; the fraction is the time of day.
// The settings are defined in format.cpp, number texts in format_number.cpp, date and time texts in
// format_datetime.cpp, the calendar in calendar.cpp and the readers of texts in format_parse.cpp.
#include "platform/talwick_error.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A text that is no number, date or time where one is needed ("'%s' is not a valid integer value", ...).
class ConvertError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// A default-constructed value has the Russian separators and formats but no month or day names;
// FormatSettings::Russian() (or DefaultFormatSettings()) is the complete set.
struct FormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '\xA0';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat;
    std::string ShortTimeFormat = "h:mm";
    std::string LongTimeFormat = "h:mm:ss";
    std::string TimeAMString;
    std::string TimePMString;
    // Index 0 is January; day names start with Sunday.
    std::array<std::string, 12> ShortMonthNames;
    std::array<std::string, 12> LongMonthNames;
    // The forms a long date uses after the day ("5 ноября").
    std::array<std::string, 12> GenitiveMonthNames;
    std::array<std::string, 7> ShortDayNames;
    std::array<std::string, 7> LongDayNames;
    // A two-digit year falls within this many years before the current year and the rest of the century after.
    int TwoDigitYearCenturyWindow = 50;

    // The Russian settings the program runs with.
    static FormatSettings Russian();
};

// The program's settings (Russian), built once on first use.
const FormatSettings& DefaultFormatSettings();

enum class FloatFormat { General, Fixed, Number };

// General format with 15 significant digits: "1234,5", "1E20", "1,5E-5", "0".
std::string FloatToStr(double value, const FormatSettings& settings = DefaultFormatSettings());
// Fixed and Number give `digits` decimals (Number groups thousands); precision limits significant digits.
// Values with more than `precision` integer digits come out in the general form.
std::string FloatToStrF(double value, FloatFormat format, int precision, int digits,
                        const FormatSettings& settings = DefaultFormatSettings());
// Pattern formatting: 0 and # digit places, "." decimal point, "," thousands, "E+"/"E-" exponent,
// quoted literal text and up to three ";"-separated sections (positive, negative, zero). An empty pattern
// gives FloatToStr. Halves round away from zero, decided on the exact binary value.
std::string FormatFloat(std::string_view pattern, double value,
                        const FormatSettings& settings = DefaultFormatSettings());
// A currency value (scaled by 10000) in general form: "12,5".
std::string CurrToStr(std::int64_t scaled, const FormatSettings& settings = DefaultFormatSettings());

// Blanks, sign, digits with the decimal separator, optional exponent, blanks.
bool TryStrToFloat(std::string_view text, double& value, const FormatSettings& settings = DefaultFormatSettings());
double StrToFloat(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
// Blanks, sign, decimal digits or hexadecimal after "$" or "0x"; must fit 32 bits.
bool TryStrToInt(std::string_view text, std::int32_t& value);
std::int32_t StrToInt(std::string_view text);

// Dates. Years 1 to 9999 of the proleptic Gregorian calendar.
bool TryEncodeDate(int year, int month, int day, double& date);
double EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& time);
double EncodeTime(int hour, int minute, int second, int millisecond);

struct DateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    int DayOfWeek = 7; // 1 is Sunday
};
// Raises ConvertError for values outside the years 1 to 9999 (and for NaN).
DateTimeParts DecodeDateTime(double dateTime);

// Pattern letters d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy,
// h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" separators, quoted literal text.
std::string FormatDateTime(std::string_view pattern, double dateTime,
                           const FormatSettings& settings = DefaultFormatSettings());
// The short date, followed by the long time unless the time is midnight.
std::string DateTimeToStr(double dateTime, const FormatSettings& settings = DefaultFormatSettings());
// The long date as the system writes it: month names in the genitive ("5 ноября 1998 г.").
std::string FormatLongDate(double dateTime, const FormatSettings& settings = DefaultFormatSettings());

bool TryStrToDate(std::string_view text, double& date, const FormatSettings& settings = DefaultFormatSettings());
double StrToDate(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
bool TryStrToTime(std::string_view text, double& time, const FormatSettings& settings = DefaultFormatSettings());
double StrToTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
bool TryStrToDateTime(std::string_view text, double& dateTime,
                      const FormatSettings& settings = DefaultFormatSettings());
double StrToDateTime(std::string_view text, const FormatSettings& settings = DefaultFormatSettings());
