#pragma once
// Colours as the effect's target stores them: 0x00BBGGRR, red in the lowest byte.

#include "bitmap.h"

#include <cstdint>

using TColor = std::uint32_t;

constexpr std::uint8_t redOf(TColor c) {
    return static_cast<std::uint8_t>(c);
}
constexpr std::uint8_t greenOf(TColor c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t blueOf(TColor c) {
    return static_cast<std::uint8_t>(c >> 16);
}

constexpr TColor tcolorFromRgb32(Rgb32 pixel) {
    return (pixel >> 16 & 0xFF) | (pixel & 0xFF00) | (pixel & 0xFF) << 16;
}
// The other way: 0x00RRGGBB, the same swap of red and blue.
constexpr Rgb32 rgb32FromTColor(TColor c) {
    return tcolorFromRgb32(c);
}
