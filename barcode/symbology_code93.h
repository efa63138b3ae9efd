#pragma once
// Code 93 and its full-ASCII form; the two check characters C and K are always added.
#include "barcode/barcode_helpers.h"

std::string EncodeCode93(SymbologyInput& input);
std::string EncodeCode93Extended(SymbologyInput& input);
