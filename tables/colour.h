#pragma once
// Colours as the effect's target stores them: 0x00BBGGRR, red in the lowest byte.

#include <QRgb>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor tcolorFromRgb(QRgb rgb) {
    return static_cast<TColor>(qRed(rgb)) | static_cast<TColor>(qGreen(rgb)) << 8 |
           static_cast<TColor>(qBlue(rgb)) << 16;
}

constexpr std::uint8_t redOf(TColor c) {
    return static_cast<std::uint8_t>(c);
}
constexpr std::uint8_t greenOf(TColor c) {
    return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t blueOf(TColor c) {
    return static_cast<std::uint8_t>(c >> 16);
}
