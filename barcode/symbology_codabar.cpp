#include "barcode/symbology_codabar.h"

#include "barcode/barcode_tables_codabar.h"

namespace {

constexpr std::array<int, 256> kIndexOfCharacter = CharacterIndex(kCodabarTable);

void AppendCharacter(std::string& modules, char c)
{
    const int index = kIndexOfCharacter[static_cast<unsigned char>(c)];
    CheckOrRaise(index >= 0, std::string(kBarcodeClassName) + ": internal Error");
    modules += kCodabarTable[index].modules;
}

} // namespace

std::string EncodeCodabar(SymbologyInput& input)
{
    // Stored barcodes always use A to start and B to stop, whatever the text holds.
    std::string modules;
    AppendCharacter(modules, 'A');
    modules += '0';
    for (const char c : input.text) {
        AppendCharacter(modules, c);
        modules += '0';
    }
    AppendCharacter(modules, 'B');
    return modules;
}
