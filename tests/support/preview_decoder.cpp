/*
 * Decodes GIF and PNG files with giflib and libpng, so that tests can check written previews
 * against decoders other than the program's own code. decodeGif and decodePng turn a file into
 * plain pixels and throw the library's message on failure; expectFrame then compares such pixels
 * with a frame. The textures supply input with known colours, and giflibImageData gives giflib's
 * own coding of some pixels as a reference.
 */
#include "preview_decoder.h"

#include "support.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdexcept>

namespace testing_support {

namespace {

// giflib reads the file's bytes from memory, so that a path is a path on every system.
struct GifBytes {
    std::string bytes;
    // Never passes bytes.size(), as readGifBytes advances it by no more than what is left; the
    // subtraction there cannot wrap.
    std::size_t at = 0;
};

// Near the end it returns fewer bytes than asked for, and 0 once all are taken, which giflib
// treats as a failed read. A truncated file thus ends in an error.
int readGifBytes(GifFileType* gif, GifByteType* to, int n) {
    auto* in = static_cast<GifBytes*>(gif->UserData);
    const std::size_t taken =
        std::min<std::size_t>(static_cast<std::size_t>(n), in->bytes.size() - in->at);
    std::copy_n(in->bytes.begin() + static_cast<std::ptrdiff_t>(in->at), taken, to);
    in->at += taken;
    return static_cast<int>(taken);
}

} // namespace

Palette distinctTexture() {
    Palette texture{};
    // The products differ for each t and stay below 2^24 (63 * 0x030507 is 12,467,385), and the
    // XOR keeps them distinct. Texel 0 gets 0x5A3C0F.
    for (int t = 0; t < 64; ++t)
        texel(texture, t) = static_cast<TColor>(0x030507 * t) ^ 0x5A3C0F;
    return texture;
}

Palette textureOfColours(int colours) {
    Palette texture{};
    // With 3 colours, texels 0, 1 and 2 get one, two and three times the constant, and texel 3
    // starts again at one. `colours` must not be 0, as it is the divisor.
    for (int t = 0; t < 64; ++t)
        texel(texture, t) = static_cast<TColor>(0x0A1B2C * (t % colours + 1));
    return texture;
}

DecodedGif decodeGif(const std::filesystem::path& file) {
    int error = 0;
    // giflib keeps a pointer to this as UserData, so it must live until the file is closed.
    GifBytes in{readBytes(file)};
    GifFileType* gif = DGifOpen(&in, readGifBytes, &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    DecodedGif decoded;
    if (DGifSlurp(gif) != GIF_OK)
        throw std::runtime_error(GifErrorString(gif->Error));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // A frame's own colour map takes precedence over the global one.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        Decoded frame{image.ImageDesc.Width, image.ImageDesc.Height, {}, -1};
        for (int p = 0; p < frame.width * frame.height; ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            frame.pixels.push_back({c.Red, c.Green, c.Blue});
        }
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            frame.delay = control.DelayTime;
            // One frame with a transparent colour is enough to mark the whole file.
            decoded.transparent |= control.TransparentColor != NO_TRANSPARENT_COLOR;
        }
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < image.ExtensionBlockCount) {
                // The loop count stands in the block after the name: a 1, then the count with its
                // low byte first. Only a count of 0, which means repeating for ever, sets loops.
                const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                decoded.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 &&
                                loop.Bytes[2] == 0;
            }
        }
        decoded.frames.push_back(std::move(frame));
    }
    decoded.colourMapSize = gif->SColorMap ? gif->SColorMap->ColorCount : 0;
    DGifCloseFile(gif, &error);
    return decoded;
}

Decoded decodePng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string bytes = readBytes(file);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(image.message);
    // Set between the two calls, this makes libpng convert any kind of PNG to three bytes a pixel.
    // The rows are written without gaps straight into the pixel vector, so its elements must be
    // exactly those three bytes.
    image.format = PNG_FORMAT_RGB;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}, -1};
    decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return decoded;
}

void expectFrame(const Decoded& picture, const Frame& frame, int scale) {
    ASSERT_EQ(picture.width, FrameWidth * scale);
    ASSERT_EQ(picture.height, FrameHeight * scale);
    // Each frame pixel must fill a scale x scale square: at scale 3, columns 0 to 2 all match
    // frame column 0. The first mismatch ends the check, so a wrong picture gives one message.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(picture.at(x, y), frame.at(x / scale, y / scale)) << x << "," << y;
}

} // namespace testing_support

namespace testing_support {

std::vector<std::uint8_t> giflibImageData(const std::vector<std::uint8_t>& pixels, int width,
                                          int height, int mapSize) {
    std::vector<std::uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* data, int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(g->UserData);
            out->insert(out->end(), data, data + length);
            return length;
        },
        &error);
    // The map's colours do not matter, but its size sets the code size: 16 entries give 4, and 2
    // entries give 2, the least GIF allows. The size must be a power of two, or giflib makes no
    // map.
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GifFreeMapObject(map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    const std::size_t begin = bytes.size() - 1; // the code size byte is already written
    // EGifPutLine takes a pointer to writable pixels, so each row is copied out of the const
    // input.
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, line.begin());
        EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    return {bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.end() - 1}; // no trailer
}

} // namespace testing_support
