#pragma once
// POSTNET: tall and short bars. The encoder adds no check digit; a text that wants one includes it.
#include "barcode/barcode_helpers.h"

std::string EncodePostNet(SymbologyInput& input);
