/*
 * Writes preview GIFs and PNGs to scratch folders, decodes them with giflib and libpng, and
 * compares each pixel with the frame rendered directly for the same counter. The decoders reduce
 * both formats to one RGB picture type, so a single comparison serves both. The tests on how files
 * reach their names run once for each way of writing, chosen through an environment variable that
 * a scope object holds. The default loop length is compared with a slow search that follows its
 * definition.
 */
#include "bytesink.h"
#include "export.h"
#ifndef _WIN32
#include "filesize_limit.h"
#endif
#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <limits>
#include <png.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace testing_support;

namespace {

// A texture with every texel its own colour, all channels different.
Palette distinctTexture() {
    Palette texture{};
    // The product stays below 2^24 up to t = 63, so no two texels share a value, and the XOR with
    // a constant cannot merge them. A pixel taken from the wrong texel therefore always shows as a
    // wrong colour.
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x030507 * t) ^ 0x5A3C0F;
    return texture;
}

// A decoded picture, 8-bit RGB, row by row.
struct Decoded {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    // Stays -1 for a PNG and for a GIF frame without a graphics control block, so a missing delay
    // cannot pass for a real one.
    int delay = -1; // GIF frames: hundredths of a second
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct DecodedGif {
    std::vector<Decoded> frames;
    bool loops = false;
    bool transparent = false; // some frame has a transparent colour
    // Stays 0 if the file has no global map.
    int colourMapSize = 0;    // of the global colour map
};

// giflib reads the file's bytes from memory, so that a path is a path on every system.
struct GifBytes {
    std::string bytes;
    // Index of the next unread byte; it never passes bytes.size(), which keeps the subtraction in
    // readGifBytes from wrapping.
    std::size_t at = 0;
};

// The read callback for giflib. Near the end it hands over fewer bytes than asked, and 0 once all
// are taken; giflib sees a cut-off file by that short count.
int readGifBytes(GifFileType* gif, GifByteType* to, int n) {
    auto* in = static_cast<GifBytes*>(gif->UserData);
    const std::size_t taken =
        std::min<std::size_t>(static_cast<std::size_t>(n), in->bytes.size() - in->at);
    std::copy_n(in->bytes.begin() + static_cast<std::ptrdiff_t>(in->at), taken, to);
    in->at += taken;
    return static_cast<int>(taken);
}

DecodedGif decodeGif(const std::filesystem::path& file) {
    int error = 0;
    GifBytes in{readBytes(file)};
    // giflib keeps the pointer to `in` as UserData and reads through it until the file is closed,
    // so `in` has to outlive `gif`.
    GifFileType* gif = DGifOpen(&in, readGifBytes, &error);
    if (!gif)
        throw std::runtime_error(GifErrorString(error));
    DecodedGif decoded;
    if (DGifSlurp(gif) != GIF_OK)
        throw std::runtime_error(GifErrorString(gif->Error));
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // A frame's own colour map takes precedence over the global one, as the format demands;
        // the raster holds indices into whichever applies.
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
            decoded.transparent |= control.TransparentColor != NO_TRANSPARENT_COLOR;
        }
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            // The endless loop is marked by an application block with an 11-byte identifier and a
            // data block after it, which giflib stores as the next extension block. The bound on e
            // + 1 is tested before that block is read.
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 &&
                e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                // The data is a 1 followed by the repeat count as 16 bits, low byte first; a count
                // of 0 means without end.
                decoded.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 &&
                                loop.Bytes[2] == 0;
            }
        }
        decoded.frames.push_back(std::move(frame));
    }
    // Has to come before DGifCloseFile, which frees the structure and its maps.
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
    // libpng's simplified reader learns the size in the first call and converts in the second, so
    // the output format is set and the buffer sized between the two. RGB at 8 bits writes three
    // bytes for each pixel straight into the Rgb vector.
    image.format = PNG_FORMAT_RGB;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}, -1};
    decoded.pixels.resize(static_cast<std::size_t>(decoded.width) * decoded.height);
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr))
        throw std::runtime_error(image.message);
    return decoded;
}

// Every pixel of `picture` is the frame's pixel it enlarges.
void expectFrame(const Decoded& picture, const Frame& frame, int scale) {
    // The sizes are asserted first because the loops take their bounds from the picture: a larger
    // one would index outside the frame. With scale 3, picture columns 3, 4 and 5 all show frame
    // column 1.
    ASSERT_EQ(picture.width, FrameWidth * scale);
    ASSERT_EQ(picture.height, FrameHeight * scale);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(picture.at(x, y), frame.at(x / scale, y / scale)) << x << "," << y;
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// A texture of exactly `colours` distinct colours.
Palette textureOfColours(int colours) {
    Palette texture{};
    // `colours` must be 1 to 64: 0 would divide by zero, and there are only 64 texels to colour.
    // The products outgrow 24 bits from multiplier 26 on, but the factor is 4 times an odd number,
    // so the lower 24 bits still differ for all multipliers up to 64.
    for (int t = 0; t < 64; ++t)
        texture[t / 8][t % 8] = static_cast<TColor>(0x0A1B2C * (t % colours + 1));
    return texture;
}

// Both ways a preview reaches its name: as an unnamed file, and under a temporary name where the
// file system has no unnamed files.
struct TemporaryFileWay {
    const char* name;
    bool unnamed;
};
constexpr TemporaryFileWay Ways[] = {{"unnamed file", true}, {"temporary name", false}};

// Holds the chosen way for one scope. The environment belongs to the whole process, so the object
// must live across the writes it is meant for, and two of them should not overlap.
class WayOfWriting {
public:
    explicit WayOfWriting(const TemporaryFileWay& way) {
        if (!way.unnamed)
            setEnvironment("INVMAP_NO_UNNAMED_FILES", "1");
    }
    ~WayOfWriting() { setEnvironment("INVMAP_NO_UNNAMED_FILES", nullptr); }
    // A copy's destructor would act on the variable while the first object still relies on it.
    WayOfWriting(const WayOfWriting&) = delete;
    WayOfWriting& operator=(const WayOfWriting&) = delete;
};

// The shortest seamless loop as defined, the long way: every count and every pair of frames.
int loopByDefinition(std::int32_t first) {
    const auto at = [first](int i) {
        // The sum is formed unsigned because signed overflow is undefined; from Max, i = 1 gives
        // the lowest counter.
        return frameOffsets(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                                      static_cast<std::uint32_t>(i)));
    };
    // The size of a jump is the larger change of v10 and u10; the other two offsets are not looked
    // at.
    const auto step = [](const FrameOffsets& a, const FrameOffsets& b) {
        return std::max(std::abs(a.v10 - b.v10), std::abs(a.u10 - b.u10));
    };
    for (int n = 8; n <= 2000; n += 8) {
        int largest = 0;
        for (int i = 0; i + 1 < n; ++i)
            largest = std::max(largest, step(at(i), at(i + 1)));
        // The loop closes when going from the last frame back to the first moves no further than
        // the largest step already seen inside it.
        if (step(at(n - 1), at(0)) <= largest)
            return n;
    }
    return 2000;
}

} // namespace

TEST(PreviewGif, EveryFrameAsRenderedLoopingAtFiftyFramesASecond) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        // The first three counters are Max - 2, Max - 1 and Max, so the last two frames lie past
        // the wrap.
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

// A palette of zeros has one colour, while a GIF colour map has at least two entries. Every pixel
// is then the zero colour, so the expected frame is a value-initialised one.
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

#ifndef _WIN32 // file-size limits are POSIX
// A preview appears only complete: a failed write leaves the earlier file and nothing beside.
TEST(PreviewFiles, FailureLeavesTheEarlierFileAlone) {
    for (const TemporaryFileWay& way : Ways)
        for (const char* name : {"p.gif", "p.png"}) {
            SCOPED_TRACE(std::string(way.name) + ", " + name);
            const WayOfWriting writing(way);
            ScratchDir dir;
            writeBytes(dir / name, std::string("earlier preview"));
            std::string error;
            {
                // The limit ends with this block, so the checks below and the test's own output
                // run without it. Both pictures are enlarged so that they need more than 1000
                // bytes.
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
            EXPECT_EQ(readBytes(dir / name), std::string("earlier preview"));
            // Counting the folder's entries catches a partly written temporary file that the
            // comparison of the named file would miss.
            int files = 0;
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(dir.path()))
                ++files;
            EXPECT_EQ(files, 1) << "nothing left beside it";
        }
}
#endif

TEST(PreviewGif, DefaultLoopIsTheShortestThatClosesWithoutAJump) {
    // 384 is a fixed anchor; the starts below are compared with the search, and those near Max
    // make the loop itself cross the wrap.
    EXPECT_EQ(seamlessLoopFrames(0), 384);
    for (const std::int32_t first : {0, 1, 24, -1000, 123456, Max - 100, Max}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(seamlessLoopFrames(first), loopByDefinition(first));
    }
}

// "GIF89a", a logical screen of the frame's size, the smallest power-of-two colour map that
// holds the texture's colours, and no transparent colour.
TEST(PreviewGif, HeaderScreenAndColourMap) {
    // Sizes on both sides of a power of two: 8 colours fit a map of 8, while 9 need 16. One colour
    // still gets 2, the smallest map the format can express.
    const struct {
        int colours, mapSize;
    } cases[] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {33, 64}, {64, 64}};
    for (const auto& k : cases)
        for (const int scale : {1, 3}) {
            SCOPED_TRACE(std::to_string(k.colours) + " colours, scale " + std::to_string(scale));
            ScratchDir dir;
            writePreviewGif(computedTables(), textureOfColours(k.colours), {0, 2, scale},
                            dir / "p.gif");
            const std::string bytes = readBytes(dir / "p.gif");
            // The signature takes 6 bytes and the screen descriptor 7, so the fixed offsets below,
            // 10 at most, are in range.
            ASSERT_GT(bytes.size(), 13);
            EXPECT_EQ(bytes.substr(0, 6), std::string("GIF89a"));
            // The casts keep bytes of 0x80 and above from turning negative where plain char is
            // signed.
            const auto le16 = [&bytes](int at) {
                return static_cast<unsigned char>(bytes[at]) |
                       static_cast<unsigned char>(bytes[at + 1]) << 8;
            };
            EXPECT_EQ(le16(6), FrameWidth * scale);
            EXPECT_EQ(le16(8), FrameHeight * scale);
            const auto packed = static_cast<unsigned char>(bytes[10]);
            EXPECT_TRUE(packed & 0x80) << "a global colour map";
            // The low three bits n stand for a map of 2 << n entries: n = 0 gives 2 and n = 5
            // gives 64.
            EXPECT_EQ(2 << (packed & 7), k.mapSize);
            const DecodedGif gif = decodeGif(dir / "p.gif");
            EXPECT_EQ(gif.colourMapSize, k.mapSize);
            EXPECT_FALSE(gif.transparent);
        }
}

#ifndef _WIN32 // a second file system at /dev/shm is Linux
// The preview is written in the target's folder, so a folder on another file system than the
// working directory works: the last step is a rename within one file system.
TEST(PreviewFiles, WrittenInTheTargetsFolder) {
    const std::filesystem::path shm = "/dev/shm";
    struct stat here {
    }, there{};
    // Equal device numbers mean that both folders are on one file system, where a rename across
    // file systems could not show up.
    if (::stat(".", &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to write to";
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        // The process number keeps test processes running at the same time out of each other's
        // folder.
        const std::filesystem::path folder = shm / ("invmap-test-" + std::to_string(::getpid()));
        std::filesystem::create_directory(folder);
        std::string error;
        try {
            writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, folder / "p.gif");
            writePreviewPng(computedTables(), distinctTexture(), 0, 1, folder / "p.png");
        } catch (const FileError& e) {
            error = e.what();
        }
        // The names are collected and the folder removed before anything is checked, and a
        // FileError is kept as text until then, so a failed expectation leaves nothing behind in
        // shared memory.
        const std::vector<std::string> names = namesIn(folder);
        std::filesystem::remove_all(folder);
        EXPECT_EQ(error, "");
        EXPECT_EQ(names, (std::vector<std::string>{"p.gif", "p.png"}));
    }
}
#endif

// Every name the folder can hold works, and an older file of that name is replaced, leaving
// nothing beside it.
TEST(PreviewFiles, EveryNameTheFolderCanHoldReplacingAnOlderFile) {
    for (const TemporaryFileWay& way : Ways)
        for (const std::size_t length : {200u, 242u, 255u}) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(length) + " bytes");
            const WayOfWriting writing(way);
            ScratchDir dir;
            const std::string gif = std::string(length - 4, 'g') + ".gif";
            const std::string png = std::string(length - 4, 'p') + ".png";
            // Only the GIF has an older file to replace; the PNG is created new, so both
            // situations are covered in one folder.
            writeBytes(dir / gif.c_str(), std::string("older"));
            writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, dir / gif.c_str());
            writePreviewPng(computedTables(), distinctTexture(), 0, 1, dir / png.c_str());
            // Decoding shows that the file under the long name is the complete new preview and not
            // the older text.
            EXPECT_EQ(decodeGif(dir / gif.c_str()).frames.size(), 2u);
            EXPECT_EQ(decodePng(dir / png.c_str()).width, FrameWidth);
            std::vector<std::string> expected{gif, png};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(namesIn(dir.path()), expected);
        }
}
