#include "barcode/symbology_ean_upc.h"

#include "barcode/barcode_tables_ean_upc.h"

namespace {

int Digit(char c)
{
    return c - '0';
}

// 'o' (odd) gives the L code, 'E' (even) the G code.
std::string_view CodeByParity(char digit, char parity)
{
    return parity == 'E' ? kEanCodeG[Digit(digit)] : kEanCodeL[Digit(digit)];
}

std::string EanRightHalf(std::string_view digits)
{
    std::string modules = "05050";
    for (const char digit : digits)
        modules += kEanCodeR[Digit(digit)];
    return modules + "505";
}

} // namespace

std::string EncodeEan8(SymbologyInput& input)
{
    // The text stays as given; only the drawn digits carry the check digit.
    const std::string digits =
        input.checksum ? AppendCheckDigit(PadText(input.text, 7), input.checkSumMethod) : PadText(input.text, 8);
    CheckOrRaise(digits.size() == 8, "Invalid Text len (EAN8)");
    std::string modules = "505";
    for (int i = 0; i < 4; ++i)
        modules += kEanCodeL[Digit(digits[i])];
    return modules + EanRightHalf(std::string_view(digits).substr(4));
}

std::string EncodeEan13(SymbologyInput& input)
{
    const std::string digits =
        input.checksum ? AppendCheckDigit(PadText(input.text, 12), input.checkSumMethod) : PadText(input.text, 13);
    CheckOrRaise(digits.size() == 13, "Invalid Text len (EAN13)");
    input.text = digits;
    const std::string_view parity = kEan13Parity[Digit(digits[0])];
    std::string modules = "505";
    for (int i = 0; i < 6; ++i)
        modules += parity[i] == 'B' ? kEanCodeG[Digit(digits[i + 1])] : kEanCodeL[Digit(digits[i + 1])];
    return modules + EanRightHalf(std::string_view(digits).substr(7));
}

std::string EncodeUpcA(SymbologyInput& input)
{
    input.text = PadText(input.text, 12);
    if (input.checksum)
        input.text = AppendCheckDigit(std::string_view(input.text).substr(0, 11), input.checkSumMethod);
    // Without a check digit method there are only 11 digits for the 12 places.
    CheckOrRaise(input.text.size() == 12, "Invalid Text len (UPC_A)");
    std::string modules = "505";
    for (int i = 0; i < 6; ++i)
        modules += kEanCodeL[Digit(input.text[i])];
    return modules + EanRightHalf(std::string_view(input.text).substr(6));
}

char UpcECheckDigit(std::string_view sixDigits, int numberSystem)
{
    const std::string d(sixDigits);
    std::string upcA(1, static_cast<char>('0' + numberSystem));
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        upcA += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
        break;
    case '3':
        upcA += d.substr(0, 3) + "00000" + d.substr(3, 2);
        break;
    case '4':
        upcA += d.substr(0, 4) + "00000" + d[4];
        break;
    default:
        upcA += d.substr(0, 5) + "0000" + d[5];
        break;
    }
    return Modulo10CheckDigit(upcA).back();
}

std::string EncodeUpcE(SymbologyInput& input)
{
    input.text = PadText(input.text, 7);
    const std::string_view six = std::string_view(input.text).substr(0, 6);
    const bool systemOne = input.type == bcCodeUPC_E1;
    // The check digit is never drawn: the parity of the six digits carries it. It is always the
    // standard one, so the parity is right whatever the check-digit method.
    const char check = UpcECheckDigit(six, systemOne ? 1 : 0);
    if (input.checksum)
        input.text = std::string(six) + check;
    const std::string_view parity = kUpcEParity[Digit(check)];
    std::string modules = "505";
    for (int i = 0; i < 6; ++i) {
        const bool even = (parity[i] == 'E') != systemOne;
        modules += even ? kEanCodeG[Digit(input.text[i])] : kEanCodeL[Digit(input.text[i])];
    }
    return modules + "050505";
}

std::string EncodeUpcSupp2(SymbologyInput& input)
{
    input.text = PadText(input.text, 2);
    const std::string_view parity = kSupp2Parity[(Digit(input.text[0]) * 10 + Digit(input.text[1])) % 4];
    // The third digit is kept in the text but not drawn.
    if (input.checksum)
        input.text = Supp5CheckDigit(input.text + "0");
    return "506" + std::string(CodeByParity(input.text[0], parity[0])) + "05" +
           std::string(CodeByParity(input.text[1], parity[1]));
}

std::string EncodeUpcSupp5(SymbologyInput& input)
{
    input.text = PadText(input.text, 5);
    const char check = Supp5CheckDigit(input.text + "0").back();
    // The check digit is kept in the text but not drawn; the parity carries it.
    if (input.checksum)
        input.text += check;
    const std::string_view parity = kUpcEParity[Digit(check)].substr(1);
    std::string modules = "506";
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            modules += "05";
        modules += CodeByParity(input.text[i], parity[i]);
    }
    return modules;
}
