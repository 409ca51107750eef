// libFuzzer target: any bytes as the credits image. Decoding either refuses them with a
// BitmapError or gives an image whose every kept pixel is defined and opaque, and whose sampled
// palette, colour codes and texture check are defined.
#include "bitmap.h"
#include "texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bitmap image;
    try {
        image = decodeBitmap({data, size});
    } catch (const BitmapError&) {
        return 0;
    }
    if (image.width < 1 || image.height < 1 || image.width > MaxBitmapSide ||
        image.height > MaxBitmapSide)
        std::abort();
    Rgb32 all = 0xFF000000;
    for (int y = 0; y < image.keptHeight(); ++y)
        for (int x = 0; x < image.keptWidth(); ++x)
            all &= image.at(x, y); // reads every pixel, so a sanitizer sees any left undefined
    if ((all & 0xFF000000) != 0xFF000000)
        std::abort();
    Palette palette{};
    sampleTexturePalette(image, palette);
    ColourCodes codes{};
    deriveColourCodes(palette, codes);
    if (textureNotes(textureSamples(image)).size() > 5) // one note of each kind at most
        std::abort();
    return 0;
}
