#pragma once
// POSTNET: five bars per digit, every bar with a wide space after it ("51" tall, "A1" short).
#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 10> kPostNetPatterns = {
    "5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
    "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1",
};
