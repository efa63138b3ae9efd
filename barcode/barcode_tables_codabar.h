#pragma once
// Codabar: seven elements per character, starting with a bar, written in the module characters of
// barcode_helpers.h ('5'/'6' narrow/wide bar, '0'/'1' narrow/wide space).
#include <array>
#include <string_view>

struct CodabarEntry {
    char character;
    std::string_view modules;
};

inline constexpr std::array<CodabarEntry, 20> kCodabarTable = {{
    {'1', "5050615"}, {'2', "5051506"}, {'3', "6150505"}, {'4', "5060515"}, {'5', "6050515"},
    {'6', "5150506"}, {'7', "5150605"}, {'8', "5160505"}, {'9', "6051505"}, {'0', "5050516"},
    {'-', "5051605"}, {'$', "5061505"}, {':', "6050606"}, {'/', "6060506"}, {'.', "6060605"},
    {'+', "5060606"}, {'A', "5061515"}, {'B', "5151506"}, {'C', "5051516"}, {'D', "5051615"},
}};
