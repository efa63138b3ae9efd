#pragma once
// A text written onto a prepared page and where it went, for comparing whole pages in tests.
#include <cstdint>
#include <ostream>
#include <string>

struct PlacedText {
    std::string text;
    std::int32_t left;
    std::int32_t top;
    bool operator==(const PlacedText&) const = default;
};

inline void PrintTo(const PlacedText& placed, std::ostream* out)
{
    *out << "{" << placed.text << " @" << placed.left << "," << placed.top << "}";
}
