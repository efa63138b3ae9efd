#pragma once
// The 2 of 5 digit patterns: five elements per digit, '1' wide and '0' narrow.
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 10> kTwoOfFivePatterns = {
    "00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010",
};
