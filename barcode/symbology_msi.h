#pragma once
// MSI: four bits a digit and the MSI modulo-10 check digit, always added.
#include "barcode/barcode_helpers.h"

std::string EncodeMsi(SymbologyInput& input);

// The MSI check digit of a digit text.
char MsiCheckDigit(std::string_view digits);
