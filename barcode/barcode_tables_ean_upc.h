#pragma once
// EAN and UPC: the digit codes as module strings of four elements (L and G codes start with a space,
// R codes with a bar) and the parity patterns that choose between L and G codes.
#include <array>
#include <string_view>

// Odd parity, left half.
inline constexpr std::array<std::string_view, 10> kEanCodeL = {
    "2605", "1615", "1516", "0805", "0526", "0625", "0508", "0706", "0607", "2506",
};
// Even parity, left half: the R code read backwards.
inline constexpr std::array<std::string_view, 10> kEanCodeG = {
    "0517", "0616", "1606", "0535", "1705", "0715", "3505", "1525", "2515", "1507",
};
// Right half.
inline constexpr std::array<std::string_view, 10> kEanCodeR = {
    "7150", "6160", "6061", "5350", "5071", "5170", "5053", "5251", "5152", "7051",
};

// EAN-13: the first digit gives the codes of digits 2 to 7, 'A' an L code and 'B' a G code.
inline constexpr std::array<std::string_view, 10> kEan13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// UPC-E number system 0: the check digit gives the parity of the six digits, 'E' even and 'o' odd.
// Characters 2 to 6 of a row are the 5-digit add-on's pattern for that check digit.
inline constexpr std::array<std::string_view, 10> kUpcEParity = {
    "EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo", "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE",
};

// 2-digit add-on: the value of the two digits mod 4 ('o' an L code, 'E' a G code).
inline constexpr std::array<std::string_view, 4> kSupp2Parity = {"oo", "oE", "Eo", "EE"};
