// Draws invmap's sample credits image: 448 x 320, the size of the window's credits area, stored
// as a 4-bit bitmap with a colour table, as art for the target usually is. Written field by
// field with the standard library alone, so that every build, cross builds too, can make it.
//
// The top-left 64 x 64 pixels hold the 8 x 8 texture, one 8 x 8 block per sample point. The
// texture uses all five colours the target codes plus two it does not, laid out without any
// symmetry, so a swapped row and column, a flipped axis or a wrong channel order in the
// effect shows at once. The rest is decoration.

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Width = 448;
constexpr int Height = 320;
constexpr int Cell = 8;

// The colour table, as 0xRRGGBB; a pixel holds its colour's place in it.
enum Ink : std::uint8_t { Black, Crimson, Rose, Pink, White, Green, Navy, InkCount };
constexpr std::array<std::uint32_t, InkCount> Colours{0x000000, 0xAA0055, 0xAA5555, 0xFFAAAA,
                                                      0xFFFFFF, 0x22AA44, 0x102060};

// Bands along the rows, so the inversion draws rings, with accents that break every symmetry:
// no two rows alike, none the mirror of another.
constexpr std::array<const char*, 8> TextureRows{
    "KKKKKKKK", "RRRRRRRR", "PPPGPPPP", "LLLLLLLL", "WWWWWWNN", "LLLLWLLL", "GPPPPPPP", "RRRRRRRK",
};

Ink texel(int i, int j) {
    switch (TextureRows[i][j]) {
    case 'K':
        return Black;
    case 'R':
        return Crimson;
    case 'P':
        return Rose;
    case 'L':
        return Pink;
    case 'W':
        return White;
    case 'G':
        return Green;
    default:
        return Navy;
    }
}

using Picture = std::vector<std::uint8_t>; // Width x Height inks, the top row first

void fillRect(Picture& picture, int left, int top, int width, int height, Ink ink) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            picture[y * Width + x] = ink;
}

void fillEllipse(Picture& picture, int cx, int cy, int rx, int ry, Ink ink) {
    const long long rx2 = rx * rx, ry2 = ry * ry;
    for (int y = cy - ry; y <= cy + ry; ++y)
        for (int x = cx - rx; x <= cx + rx; ++x) {
            const long long dx = x - cx, dy = y - cy;
            if (dx * dx * ry2 + dy * dy * rx2 <= rx2 * ry2)
                picture[y * Width + x] = ink;
        }
}

Picture draw() {
    Picture picture(Width * Height, Navy);
    for (int k = 0; k < 6; ++k)
        fillEllipse(picture, 300, 170, 130 - 20 * k, 120 - 18 * k, static_cast<Ink>((k + 1) % 5));
    for (int k = 0; k < 5; ++k)
        fillRect(picture, 16, 96 + 36 * k, 120 - 14 * k, 20, static_cast<Ink>(k));
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            fillRect(picture, j * Cell, i * Cell, Cell, Cell, texel(i, j));
    return picture;
}

void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 40-byte header, seven colour-table entries, rows bottom-up, two pixels a byte.
std::vector<std::uint8_t> bitmapFile(const Picture& picture) {
    constexpr std::uint32_t Stride = (Width * 4 + 31) / 32 * 4;
    constexpr std::uint32_t Offset = 14 + 40 + 4 * InkCount;
    std::vector<std::uint8_t> file{'B', 'M'};
    put(file, Offset + Stride * Height, 4);
    put(file, 0, 4);
    put(file, Offset, 4);
    for (const std::uint32_t field : {40u, std::uint32_t{Width}, std::uint32_t{Height}})
        put(file, field, 4);
    put(file, 1, 2); // planes
    put(file, 4, 2); // bits a pixel
    for (const std::uint32_t field :
         {0u, Stride * Height, 3937u, 3937u, std::uint32_t{InkCount}, std::uint32_t{InkCount}})
        put(file, field, 4);
    for (const std::uint32_t colour : Colours)
        put(file, colour, 4); // blue, green, red, 0
    for (int y = Height - 1; y >= 0; --y) {
        for (int x = 0; x < Width; x += 2)
            file.push_back(static_cast<std::uint8_t>(picture[y * Width + x] << 4 |
                                                     picture[y * Width + x + 1]));
        file.resize(file.size() + Stride - Width / 2, 0);
    }
    return file;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_credits OUTPUT.bmp\n");
        return 2;
    }
    const std::vector<std::uint8_t> file = bitmapFile(draw());
    std::FILE* out = std::fopen(argv[1], "wb");
    const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (!out || std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "\"%s\": cannot write the sample image\n", argv[1]);
        return 1;
    }
    return 0;
}
