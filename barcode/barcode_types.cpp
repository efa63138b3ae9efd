/*
 * Checks stored symbology numbers and looks up a symbology's name and digits-only flag in one
 * constant table indexed by the enum value.
 */
#include "barcode/barcode_types.h"

#include <array>

namespace {

// Row n describes the symbology with value n, so moving a row or inserting one in the middle would
// mislabel types without a compile error.
constexpr std::array<BarcodeTypeInfo, kBarcodeTypeCount> kTypeInfo = {{
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", true},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
}};

} // namespace

std::optional<TfrBarcodeType> BarcodeTypeFromNumber(int number)
{
    if (number < 0 || number >= kBarcodeTypeCount)
        return std::nullopt;
    return static_cast<TfrBarcodeType>(number);
}

const BarcodeTypeInfo& BarcodeTypeInfoOf(TfrBarcodeType type)
{
    return kTypeInfo.at(type);
}
