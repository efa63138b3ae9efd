/*
 * Builds module strings for three 2 of 5 variants from one shared table of wide and narrow
 * elements, each framed by its own start and stop strings.
 */
#include "barcode/symbology_2of5.h"

#include "barcode/barcode_tables_2of5.h"

namespace {

bool IsWide(char digit, int element)
{
    // digit must be '0' to '9', since the difference indexes a table of ten rows.
    return kTwoOfFivePatterns[digit - '0'][element] == '1';
}

} // namespace

std::string EncodeInterleaved2of5(SymbologyInput& input)
{
    // Digits go in pairs; an odd count gets a zero in front (the text shows it too) so that no digit
    // is lost.
    if (input.text.size() % 2 != 0)
        input.text.insert(input.text.begin(), '0');
    std::string modules = "5050";
    for (std::size_t i = 0; i + 1 < input.text.size(); i += 2) {
        // The first digit of a pair sets the bars and the second the spaces between them: "12"
        // gives 6051505061.
        for (int element = 0; element < 5; ++element) {
            modules += IsWide(input.text[i], element) ? '6' : '5';
            modules += IsWide(input.text[i + 1], element) ? '1' : '0';
        }
    }
    return modules + "605";
}

std::string EncodeIndustrial2of5(SymbologyInput& input)
{
    std::string modules = "606050";
    for (const char digit : input.text)
        for (int element = 0; element < 5; ++element)
            modules += IsWide(digit, element) ? "60" : "50";
    return modules + "605060";
}

std::string EncodeMatrix2of5(SymbologyInput& input)
{
    std::string modules = "705050";
    for (const char digit : input.text) {
        for (int element = 0; element < 5; ++element) {
            const bool bar = element % 2 == 0;
            modules += IsWide(digit, element) ? (bar ? '6' : '1') : (bar ? '5' : '0');
        }
        // A digit starts and ends on a bar, so this narrow space parts it from the next: '1' gives
        // 60506, then 0.
        modules += '0';
    }
    return modules + "70505";
}
