#pragma once
// Code 128 in one code set (A, B or C) and EAN-128, which puts FNC1 after the start and may append a
// modulo-10 check digit to the text.
#include "barcode/barcode_helpers.h"

// For bcCode128A/B/C and bcCodeEAN128A/B/C; any other type raises "TfrBarcode: wrong BarcodeType in
// Code_128".
std::string EncodeCode128(SymbologyInput& input);
