#include "platform/color.h"

#include <QColor>
#include <array>

namespace {

// The standard desktop scheme's values of the 25 system colours, as 0xRRGGBB.
constexpr std::array<std::uint32_t, 25> kSystemColors = {
    0xC8C8C8, // scroll bar
    0x000000, // desktop background
    0x99B4D1, // active caption
    0xBFCDDB, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xF4F7FC, // inactive border
    0xABABAB, // application workspace
    0x3399FF, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x434E54, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xFFFFE1, // info background
};

} // namespace

TColor ColorToRGB(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    if ((value & 0xFF000000u) == 0x80000000u) {
        const std::uint32_t index = value & 0x00FFFFFFu;
        if (index >= kSystemColors.size())
            return clBlack;
        const std::uint32_t rgb = kSystemColors[index];
        return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    return static_cast<TColor>(value & 0x00FFFFFFu);
}

QColor ToQColor(TColor color)
{
    if (IsNoColor(color))
        return QColor(0, 0, 0, 0);
    const auto bgr = static_cast<std::uint32_t>(ColorToRGB(color));
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color)
{
    return static_cast<TColor>((color.blue() << 16) | (color.green() << 8) | color.red());
}
