/*
 * Supplies what tests need around the code they check: scratch folders, whole-file reading and
 * writing, environment variables, and pictures with a known texture. The pictures start from one
 * formula that gives each texel its ink; other functions shift or fade them, or turn them into a
 * file's bytes, a Bitmap or the expected palette. The inversion tables are the one result kept
 * between calls.
 */
#include "support.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("invmap-test-" + std::to_string(random() % 100000000));
        // False means the name is already there, perhaps from another test process, so another
        // number is tried; sharing that folder would let one test delete the other's files. Other
        // failures throw.
        if (std::filesystem::create_directory(path_))
            return;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // A test may have taken away the folder's write permission, without which its entries could
    // not be removed. The error code keeps both calls from throwing file system errors out of a
    // destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

const InversionTables& computedTables() {
    // A local static is initialised once even when threads race to it, and the tables stay at one
    // address until the process ends, so callers may keep the reference.
    static const auto computed = [] {
        auto tables = std::make_unique<InversionTables>();
        computeInversionTables(*tables);
        return tables;
    }();
    return *computed;
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here; the check has to
    // come after it.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    writeBytes(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator promises no order, so without the sort a comparison of lists could
    // fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

void setEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

TColor asymmetricTexel(int i, int j) {
    static constexpr std::array<TColor, 7> Inks{0x000000, 0x5500AA, 0x5555AA, 0xAAAAFF,
                                                0xFFFFFF, 0x44AA22, 0x602010};
    // Row and column weigh differently: texel (1, 2) gives 9 % 7 = 2, 0x5555AA, while (2, 1) gives
    // 11 % 7 = 4, white.
    return Inks[(2 * i + 3 * j + i * i) % Inks.size()];
}

Picture asymmetricCredits(int width, int height) {
    Picture picture{
        width, height,
        std::vector<Rgb32>(static_cast<std::size_t>(width) * height, CreditsBackground)};
    // i is the row and j the column, so texel (1, 2) covers x 16 to 23 and y 8 to 15. A smaller
    // picture clips the blocks.
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            const TColor c = asymmetricTexel(i, j);
            // Each texel a whole block of 8 x 8 pixels, as an artist draws it.
            for (int y = 8 * i; y < std::min(8 * i + 8, height); ++y)
                for (int x = 8 * j; x < std::min(8 * j + 8, width); ++x)
                    picture.pixels[static_cast<std::size_t>(y) * width + x] =
                        0xFF000000 | static_cast<Rgb32>(redOf(c)) << 16 |
                        static_cast<Rgb32>(greenOf(c)) << 8 | blueOf(c);
        }
    return picture;
}

Picture fadedCredits(int faded) {
    Picture target = asymmetricCredits(448, 320);
    for (Rgb32& pixel : target.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    // The point is asked of the sampler after the whitening, so that the pixel faded is the one it
    // picks in this very picture.
    const SamplePoint point = textureSamples(bitmapOf(target)).points[faded];
    Rgb32& pixel = target.pixels[static_cast<std::size_t>(point.y) * target.width + point.x];
    pixel = (pixel & 0xFFFFFF) | 0x80000000;
    return target;
}

// Reads from the untouched original, so no pixel is shifted twice. With dx 3, columns 0 to 2 turn
// white and column 3 takes the old column 0; what passes the right edge is lost. dx must not be
// negative, or the read would leave the row.
Picture movedRight(const Picture& picture, int dx, int rows) {
    Picture moved = picture;
    for (int y = 0; y < std::min(rows, picture.height); ++y)
        for (int x = 0; x < picture.width; ++x)
            moved.pixels[static_cast<std::size_t>(y) * picture.width + x] =
                x < dx ? 0xFFFFFFFF : picture.at(x - dx, y);
    return moved;
}

std::string bitmapBytes(const Picture& picture) {
    const Bytes bytes = bmpOf(picture, BmpLayout{});
    return {bytes.begin(), bytes.end()};
}

Bitmap bitmapOf(const Picture& picture) {
    Bitmap bitmap;
    bitmap.width = picture.width;
    bitmap.height = picture.height;
    bitmap.layout = Bitmap::Layout::Bgr24;
    // Rows are padded to a multiple of 4 bytes: width 3 needs 9 and takes 12, width 64 keeps its
    // 192.
    bitmap.stride = (3 * static_cast<std::size_t>(picture.width) + 3) & ~std::size_t{3};
    bitmap.bytes = std::make_unique<std::uint8_t[]>(bitmap.stride * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = bitmap.bytes.get() + y * bitmap.stride + 3 * x;
            const Rgb32 c = picture.at(x, y);
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return bitmap;
}

Palette paletteOf(const Picture& picture) {
    Palette palette{};
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            // The top-left pixel of each block stands for it, read without the sampler's help. In
            // a picture 20 wide, column 2 reads x = 16, while column 3 would need x = 24 and gets
            // the outside colour.
            const int x = 8 * j, y = 8 * i;
            palette[i][j] = x < picture.width && y < picture.height
                                ? tcolorFromRgb32(picture.at(x, y))
                                : OutsideImageColour;
        }
    return palette;
}

} // namespace testing_support
