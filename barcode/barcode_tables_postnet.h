#pragma once
// POSTNET: each digit's five bars, each followed by a wide space; a full bar is "51", a half bar "A1".
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 10> kPostNetPatterns = {
    "5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
    "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1",
};
