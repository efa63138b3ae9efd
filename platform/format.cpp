#include "platform/format.h"

#include "platform/codepage.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

// The literals here are UTF-8 while the settings hold program code page text, so each name passes
// through this conversion before it is stored.
std::string Program(const char* utf8)
{
    return ToProgramText(QString::fromUtf8(utf8));
}

// N is taken from the braces at the call, so the array has exactly as many entries as the list.
template <std::size_t N>
std::array<std::string, N> ProgramTexts(const char* const (&utf8)[N])
{
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = Program(utf8[i]);
    return texts;
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------------

FormatSettings FormatSettings::Russian()
{
    // Fields not set here keep the defaults of FormatSettings. Day names start with Sunday because
    // the writer indexes them by DayOfWeek - 1, where Sunday is 1.
    FormatSettings s;
    s.LongDateFormat = Program("d mmmm yyyy 'г.'");
    s.ShortMonthNames = ProgramTexts(
        {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"});
    s.LongMonthNames = ProgramTexts({"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август",
                                     "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"});
    // Russian puts the month of a full date in the genitive: "Март" alone, but "5 марта".
    // FormatLongDate swaps these names in.
    s.GenitiveMonthNames = ProgramTexts({"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                         "августа", "сентября", "октября", "ноября", "декабря"});
    s.ShortDayNames = ProgramTexts({"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"});
    s.LongDayNames =
        ProgramTexts({"воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"});
    return s;
}

const FormatSettings& DefaultFormatSettings()
{
    // Built at the first call and kept until the program ends, so the reference stays valid for
    // callers.
    static const FormatSettings settings = FormatSettings::Russian();
    return settings;
}
