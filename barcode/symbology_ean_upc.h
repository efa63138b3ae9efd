#pragma once
// EAN-8, EAN-13, UPC-A, UPC-E (number systems 0 and 1) and the 2- and 5-digit add-ons.
#include "barcode/barcode_helpers.h"

std::string EncodeEan8(SymbologyInput& input);
std::string EncodeEan13(SymbologyInput& input);
std::string EncodeUpcA(SymbologyInput& input);
// bcCodeUPC_E0 and bcCodeUPC_E1.
std::string EncodeUpcE(SymbologyInput& input);
std::string EncodeUpcSupp2(SymbologyInput& input);
std::string EncodeUpcSupp5(SymbologyInput& input);

// The check digit of a UPC-E code: that of the UPC-A number the six digits stand for in the number
// system (0 or 1).
char UpcECheckDigit(std::string_view sixDigits, int numberSystem);
