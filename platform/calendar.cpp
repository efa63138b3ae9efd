#include "platform/format.h"

#include "platform/rounding.h"

#include <cmath>
#include <cstdint>

namespace {

// ---- Days and civil dates --------------------------------------------------------------------------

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

} // namespace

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
