#include "bytesink.h"
#include "export.h"
#include "filesize_limit.h"
#include "support.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <limits>
#include <png.h>

using namespace testing_support;

namespace {

// A texture with every texel its own colour, all channels different.
Palette distinctTexture() {
    Palette texture{};
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x030507 * t) ^ 0x5A3C0F;
    return texture;
}

// A decoded picture, 8-bit RGB, row by row.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    int delay = -1; // GIF frames: hundredths of a second
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct DecodedGif {
    std::vector<Decoded> frames;
    bool loops = false;
};

DecodedGif decodeGif(const std::filesystem::path& file) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    DecodedGif decoded;
    if (DGifSlurp(gif) != GIF_OK)
        throw std::runtime_error(GifErrorString(gif->Error));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        Decoded frame{image.ImageDesc.Width, image.ImageDesc.Height, {}, -1};
        for (int p = 0; p < frame.width * frame.height; ++p) {
            const GifColorType c = map->Colors[image.RasterBits[p]];
            frame.pixels.push_back({c.Red, c.Green, c.Blue});
        }
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
            frame.delay = control.DelayTime;
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                decoded.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 &&
                                loop.Bytes[2] == 0;
            }
        }
        decoded.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

Decoded decodePng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGB;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}, -1};
    decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return decoded;
}

// Every pixel of `picture` is the frame's pixel it enlarges.
void expectFrame(const Decoded& picture, const Frame& frame, int scale) {
    ASSERT_EQ(picture.width, FrameWidth * scale);
    ASSERT_EQ(picture.height, FrameHeight * scale);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(picture.at(x, y), frame.at(x / scale, y / scale)) << x << "," << y;
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

} // namespace

TEST(PreviewGif, EveryFrameAsRenderedLoopingAtFiftyFramesASecond) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        const PreviewFrames frames{Max - 2, 5, scale}; // across the wrap
        writePreviewGif(computedTables(), texture, frames, dir / "p.gif");
        const DecodedGif gif = decodeGif(dir / "p.gif");
        EXPECT_TRUE(gif.loops);
        ASSERT_EQ(gif.frames.size(), 5u);
        std::int32_t counter = frames.first;
        for (const Decoded& frame : gif.frames) {
            SCOPED_TRACE(counter);
            EXPECT_EQ(frame.delay, GifFrameDelay);
            expectFrame(frame, renderFrame(computedTables(), texture, counter), scale);
            counter = nextFrameCounter(counter);
        }
    }
}

TEST(PreviewGif, ASingleColourTextureStillMakesAColourMap) {
    ScratchDir dir;
    writePreviewGif(computedTables(), Palette{}, {0, 2, 1}, dir / "p.gif");
    const DecodedGif gif = decodeGif(dir / "p.gif");
    ASSERT_EQ(gif.frames.size(), 2u);
    expectFrame(gif.frames[1], Frame{}, 1);
}

TEST(PreviewPng, TheFrameAsRendered) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        writePreviewPng(computedTables(), texture, -24, scale, dir / "p.png");
        expectFrame(decodePng(dir / "p.png"), renderFrame(computedTables(), texture, -24), scale);
    }
}

// A preview appears only complete: a failed write leaves the earlier file and nothing beside.
TEST(PreviewFiles, FailureLeavesTheEarlierFileAlone) {
    for (const char* name : {"p.gif", "p.png"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        writeBytes(dir / name, QByteArray("earlier preview"));
        std::string error;
        {
            FileSizeLimit limit(1000);
            try {
                if (std::string(name).ends_with(".gif"))
                    writePreviewGif(computedTables(), distinctTexture(), {0, 3, 2}, dir / name);
                else
                    writePreviewPng(computedTables(), distinctTexture(), 0, 8, dir / name);
            } catch (const FileError& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, '"' + (dir / name).string() + "\": File too large");
        EXPECT_EQ(readBytes(dir / name), QByteArray("earlier preview"));
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++files;
        EXPECT_EQ(files, 1) << "nothing left beside it";
    }
}
