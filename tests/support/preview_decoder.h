#pragma once
// Preview files read back: GIFs through giflib and PNGs through libpng, into plain pixels, and the
// textures and ways of writing that the preview tests share.

#include "frame.h"
#include "support.h"
#include "texture.h"

#include <filesystem>
#include <vector>

namespace testing_support {

// A texture with every texel its own colour, all channels different.
Palette distinctTexture();
// A texture of exactly `colours` distinct colours.
Palette textureOfColours(int colours);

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
    bool transparent = false; // some frame has a transparent colour
    int colourMapSize = 0;    // of the global colour map
};

DecodedGif decodeGif(const std::filesystem::path& file);
Decoded decodePng(const std::filesystem::path& file);

// Every pixel of `picture` is the frame's pixel it enlarges.
void expectFrame(const Decoded& picture, const Frame& frame, int scale);

// Both ways a preview reaches its name: as an unnamed file, and under a temporary name where the
// file system has no unnamed files.
struct TemporaryFileWay {
    const char* name;
    bool unnamed;
};
constexpr TemporaryFileWay Ways[] = {{"unnamed file", true}, {"temporary name", false}};

class WayOfWriting {
public:
    explicit WayOfWriting(const TemporaryFileWay& way) {
        if (!way.unnamed)
            setEnvironment("INVMAP_NO_UNNAMED_FILES", "1");
    }
    ~WayOfWriting() { setEnvironment("INVMAP_NO_UNNAMED_FILES", nullptr); }
    WayOfWriting(const WayOfWriting&) = delete;
    WayOfWriting& operator=(const WayOfWriting&) = delete;
};

} // namespace testing_support

namespace testing_support {

// One image's coded pixel data as giflib itself codes it, line by line (EGifPutLine): from the
// minimum code size to the empty block, for pixels below `mapSize`, a power of two.
std::vector<std::uint8_t> giflibImageData(const std::vector<std::uint8_t>& pixels, int width,
                                          int height, int mapSize);

} // namespace testing_support
