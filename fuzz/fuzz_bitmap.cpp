// libFuzzer target: any bytes as the credits image. Decoding either fails cleanly or gives an
// image whose sampled palette and colour codes are defined (no read of uninitialised pixels).
#include "texture.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage image = decodeBitmap(bytes);
    Palette palette{};
    sampleTexturePalette(image, palette);
    ColourCodes codes{};
    deriveColourCodes(palette, codes);
    unsigned sum = 0; // touches every entry, so MemorySanitizer-style checks see them used
    for (const auto& row : codes)
        for (std::uint8_t code : row)
            sum += code;
    return sum > 320 ? -1 : 0; // at most 64 codes of 5
}
