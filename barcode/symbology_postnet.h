#pragma once
// POSTNET: full and half-height bars; no check digit is added (the text carries its own).
#include "barcode/barcode_helpers.h"

std::string EncodePostNet(SymbologyInput& input);
