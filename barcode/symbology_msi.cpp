#include "barcode/symbology_msi.h"

namespace {

void AppendDigitBits(std::string& modules, int digit)
{
    for (int bit = 3; bit >= 0; --bit)
        modules += (digit >> bit) & 1 ? "60" : "51";
}

} // namespace

char MsiCheckDigit(std::string_view digits)
{
    // The digits in odd places from the right, read as one number and doubled, give their digit sum;
    // doubling each digit and adding the digit sums of the products is the same sum without a number
    // that long texts would overflow.
    int sum = 0;
    bool oddPlace = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int digit = *it - '0';
        sum += oddPlace ? DigitSum(2 * digit) : digit;
        oddPlace = !oddPlace;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string EncodeMsi(SymbologyInput& input)
{
    std::string modules = "60";
    for (const char digit : input.text)
        AppendDigitBits(modules, digit - '0');
    AppendDigitBits(modules, MsiCheckDigit(input.text) - '0');
    return modules + "515";
}
