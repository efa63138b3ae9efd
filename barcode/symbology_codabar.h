#pragma once
// Codabar, always framed by the start character A and the stop character B; no check character.
#include "barcode/barcode_helpers.h"

// A character outside the table (lower-case letters among them) raises "TfrBarcode: internal Error".
std::string EncodeCodabar(SymbologyInput& input);
