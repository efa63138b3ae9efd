#pragma once
// The symbologies of the barcode encoder, in the order stored files number them, with the names the
// barcode editor offers and which of them take digits only.
#include <cstdint>
#include <optional>
#include <string_view>

enum TfrBarcodeType : std::uint8_t {
    bcCode_2_5_interleaved = 0,
    bcCode_2_5_industrial = 1,
    bcCode_2_5_matrix = 2,
    bcCode39 = 3,
    bcCode39Extended = 4,
    bcCode128A = 5,
    bcCode128B = 6,
    bcCode128C = 7,
    bcCode93 = 8,
    bcCode93Extended = 9,
    bcCodeMSI = 10,
    bcCodePostNet = 11,
    bcCodeCodabar = 12,
    bcCodeEAN8 = 13,
    bcCodeEAN13 = 14,
    bcCodeUPC_A = 15,
    bcCodeUPC_E0 = 16,
    bcCodeUPC_E1 = 17,
    bcCodeUPC_Supp2 = 18,
    bcCodeUPC_Supp5 = 19,
    bcCodeEAN128A = 20,
    bcCodeEAN128B = 21,
    bcCodeEAN128C = 22,
};

constexpr int kBarcodeTypeCount = 23;

enum TfrCheckSumMethod : std::uint8_t { csmNone = 0, csmModulo10 = 1 };

struct BarcodeTypeInfo {
    std::string_view displayName;
    bool digitsOnly;
};

// The type of a stored symbology number; numbers outside 0 to 22 name no symbology.
std::optional<TfrBarcodeType> BarcodeTypeFromNumber(int number);

// Display name and digits-only flag; type must be one of the 23.
const BarcodeTypeInfo& BarcodeTypeInfoOf(TfrBarcodeType type);
