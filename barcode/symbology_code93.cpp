#include "barcode/symbology_code93.h"

#include "barcode/barcode_tables_code93.h"

#include <vector>

namespace {

constexpr std::array<int, 256> kValueOfCharacter = CharacterIndex(kCode93Table);

// Raises with the text as given (plain Code 93) when a character is not in the table.
std::string EncodeCode93Characters(std::string_view text)
{
    std::vector<int> values;
    values.reserve(text.size());
    for (const char c : text) {
        const int value = kValueOfCharacter[static_cast<unsigned char>(c)];
        CheckOrRaise(value >= 0, std::string(kBarcodeClassName) + ":Code93 bad Data <" + std::string(text) + ">");
        values.push_back(value);
    }
    // Weights count from the rightmost data character: C runs 1 to 20, K 2 to 15 (C itself taking
    // weight 1 in K), each starting again at 1.
    int sumC = 0;
    int sumK = 0;
    const std::size_t count = values.size();
    for (std::size_t fromRight = 0; fromRight < count; ++fromRight) {
        const int value = values[count - 1 - fromRight];
        sumC = (sumC + value * static_cast<int>(fromRight % 20 + 1)) % 47;
        sumK = (sumK + value * static_cast<int>((fromRight + 1) % 15 + 1)) % 47;
    }
    const int checkC = sumC;
    const int checkK = (sumK + checkC) % 47;

    std::string widths(kCode93Start);
    for (const int value : values)
        widths += kCode93Table[value].widths;
    widths += kCode93Table[checkC].widths;
    widths += kCode93Table[checkK].widths;
    widths += kCode93Stop;
    return WidthsToModules(widths);
}

} // namespace

std::string EncodeCode93(SymbologyInput& input)
{
    return EncodeCode93Characters(input.text);
}

std::string EncodeCode93Extended(SymbologyInput& input)
{
    return EncodeCode93Characters(SpellFullAscii(input.text, kCode93FullAscii));
}
