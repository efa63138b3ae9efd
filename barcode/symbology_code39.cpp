/*
 * Turns text into a string of bar and space modules for Code 39. Both entry points share one
 * encoder, which puts the '*' pattern at each end and a '0' gap between characters; the extended
 * one first respells its text through the full-ASCII table.
 */
#include "barcode/symbology_code39.h"

#include "barcode/barcode_tables_code39.h"

namespace {

constexpr std::array<int, 256> kIndexOfCharacter = CharacterIndex(kCode39Table);

const Code39Entry& StartStop()
{
    return kCode39Table[kIndexOfCharacter['*']];
}

std::string EncodeCode39Characters(std::string_view text, bool checksum)
{
    std::string modules(StartStop().modules);
    modules += '0';
    int sum = 0;
    for (const char c : text) {
        // Characters outside the table (lower-case letters among them) are left out, as stored
        // barcodes were always drawn.
        const int index = kIndexOfCharacter[static_cast<unsigned char>(c)];
        if (index < 0)
            continue;
        modules += kCode39Table[index].modules;
        modules += '0';
        sum += kCode39Table[index].checkValue;
    }
    if (checksum) {
        // The remainder is matched against each entry's check value, not its table position: a sum
        // of 50 leaves 7, so the entry whose checkValue is 7 is added.
        const int checkValue = sum % 43;
        for (const Code39Entry& entry : kCode39Table) {
            if (entry.checkValue == checkValue) {
                modules += entry.modules;
                modules += '0';
                break;
            }
        }
    }
    // The closing '*' takes no gap after it.
    modules += StartStop().modules;
    return modules;
}

} // namespace

std::string EncodeCode39(SymbologyInput& input)
{
    return EncodeCode39Characters(input.text, input.checksum);
}

std::string EncodeCode39Extended(SymbologyInput& input)
{
    return EncodeCode39Characters(SpellFullAscii(input.text, kCode39FullAscii), input.checksum);
}
