/*
 * Joins one table pattern per digit between a leading "51" and a closing "5".
 */
#include "barcode/symbology_postnet.h"

#include "barcode/barcode_tables_postnet.h"

std::string EncodePostNet(SymbologyInput& input)
{
    std::string modules = "51";
    for (const char digit : input.text)
        modules += kPostNetPatterns[digit - '0'];
    return modules + "5";
}
