#pragma once
// Code 39 and its full-ASCII form, with the optional modulo-43 check character.
#include "barcode/barcode_helpers.h"

std::string EncodeCode39(SymbologyInput& input);
std::string EncodeCode39Extended(SymbologyInput& input);
