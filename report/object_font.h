#pragma once
// The font values an object stores in its record. Drawing maps them to the canvas font.
#include "report/stream_primitives.h"

#include <cstdint>
#include <string>

struct StoredFont {
    std::string Name = "Arial"; // face name, program code page
    std::int32_t Size = 10;     // points
    TFontStyles Style = 0;      // font_style bits
    std::int32_t Color = 0;     // 0x00BBGGRR
    std::uint8_t Charset = 0;   // Windows character set

    bool operator==(const StoredFont&) const = default;
};
