#pragma once
// Interleaved, Industrial and Matrix 2 of 5: digits only, no check digit.
#include "barcode/barcode_helpers.h"

std::string EncodeInterleaved2of5(SymbologyInput& input);
std::string EncodeIndustrial2of5(SymbologyInput& input);
std::string EncodeMatrix2of5(SymbologyInput& input);
