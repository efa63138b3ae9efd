/*
 * Lays a value into a mask in three steps: the mask is split into fields, its first field becomes
 * a list of places, and one loop fills these places from the value. Filling from the end uses the
 * same loop on reversed places and value, then turns the result back.
 */
#include "building/edit_mask.h"

#include "platform/codepage.h"

#include <algorithm>
#include <vector>

namespace {

enum class CaseMode { Keep, Upper, Lower };

// One place of the mask proper: a character of the value, or a literal.
struct MaskPlace {
    bool TakesValue = false;
    char Literal = 0;
    CaseMode Case = CaseMode::Keep;
};

// The nine characters are treated alike: none restricts which value characters it accepts, so a
// letter can land on a "0".
bool IsValuePlace(char c)
{
    switch (c) {
    case 'L':
    case 'l':
    case 'A':
    case 'a':
    case 'C':
    case 'c':
    case '0':
    case '9':
    case '#':
        return true;
    default:
        return false;
    }
}

// The mask's fields at the ";" that no "\" escapes.
std::vector<std::string> SplitFields(const std::string& mask)
{
    // Starting with one field keeps front() valid for an empty mask.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        // The backslash is kept with its character because ReadPlaces decodes the pair later; here
        // it only stops "\;" from splitting.
        if (c == '\\' && i + 1 < mask.size()) {
            fields.back() += c;
            fields.back() += mask[++i];
        } else if (c == ';') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// fromEnd is only ever set here, so the caller must pass it in as false.
std::vector<MaskPlace> ReadPlaces(const std::string& proper, const FormatSettings& settings, bool& fromEnd)
{
    std::vector<MaskPlace> places;
    CaseMode mode = CaseMode::Keep;
    for (std::size_t i = 0; i < proper.size(); ++i) {
        const char c = proper[i];
        if (c == '!') {
            fromEnd = true;
        } else if (c == '<' && i + 1 < proper.size() && proper[i + 1] == '>') {
            mode = CaseMode::Keep;
            ++i;
        } else if (c == '>') {
            mode = CaseMode::Upper;
        } else if (c == '<') {
            mode = CaseMode::Lower;
        } else if (c == '\\') {
            if (i + 1 < proper.size())
                places.push_back({false, proper[++i], mode});
        } else if (IsValuePlace(c)) {
            places.push_back({true, 0, mode});
        } else if (c == ':') {
            places.push_back({false, settings.TimeSeparator, mode});
        } else if (c == '/') {
            places.push_back({false, settings.DateSeparator, mode});
        } else if (c == '_') {
            places.push_back({false, ' ', mode});
        } else {
            places.push_back({false, c, mode});
        }
    }
    return places;
}

char InCase(char c, CaseMode mode)
{
    switch (mode) {
    case CaseMode::Upper:
        return UpperCase1251(c);
    case CaseMode::Lower:
        return LowerCase1251(c);
    default:
        return c;
    }
}

} // namespace

std::string FormatMaskText(const std::string& mask, const std::string& value, const FormatSettings& settings)
{
    const std::vector<std::string> fields = SplitFields(mask);
    bool saveLiterals = true;
    char blank = '_';
    if (fields.size() >= 3) {
        // Only exactly "0" means unsaved. In "000;0;*" the second field gives that and the third
        // the blank "*".
        saveLiterals = fields[fields.size() - 2] != "0";
        blank = fields.back().empty() ? ' ' : fields.back().front();
    } else if (fields.size() == 2) {
        saveLiterals = fields[1] != "0";
    }
    bool fromEnd = false;
    std::vector<MaskPlace> places = ReadPlaces(fields.front(), settings, fromEnd);
    if (fromEnd) {
        // With "!000;0;_" and "12", the reversed value "21" fills to "21_", which is turned back
        // into "_12".
        std::reverse(places.begin(), places.end());
    }
    const std::string source = fromEnd ? std::string(value.rbegin(), value.rend()) : value;
    std::string result;
    std::size_t next = 0;
    for (const MaskPlace& place : places) {
        // An unsaved literal uses up no value character: "00-00;0;_" with "1234" gives "12-34".
        if (!place.TakesValue && !saveLiterals) {
            result += place.Literal;
        } else if (next < source.size()) {
            // With saved literals the value's own character is shown at a literal place, even if
            // it differs from the mask's.
            result += place.TakesValue ? InCase(source[next], place.Case) : source[next];
            ++next;
        } else {
            // Once the value runs out, "00-00;1;_" with "12" gives "12-__".
            result += place.TakesValue ? blank : place.Literal;
        }
    }
    result.append(source, std::min(next, source.size()));
    if (fromEnd)
        std::reverse(result.begin(), result.end());
    return result;
}
