/*
 * Turns an inversion map into RGB frames, and decodes run lengths and packs LZW codes on the side.
 * The map path has an order: inversionMapBytes fills the map, reverseRows derives its mirror, and
 * frame then reads both for each picture. The two codecs share nothing with that path or each
 * other. Callers own all the buffers, and lzw relies on no old contents of the table it is handed.
 */
#include "yardsticks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace yardstick {

namespace {

// Rounds d to the nearest integer modulo 8. 800 is a multiple of 8 and the map's d stays within
// about 600 of zero, so the sum is positive and the cast rounds down: -1.2 gives 799, then 7.
std::uint8_t index(double d) {
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(800.5 + d) & 7);
}

} // namespace

void inversionMapBytes(MapBytes& map) {
    const double k = 1 / std::sqrt(17728.0);
    double xs[112];
    for (int c = 0; c < 112; ++c)
        xs[c] = ((c - 112) + 0.5) * k / 3;
    for (int r = 0; r < 72; ++r) {
        const double y = ((r - 72) + 0.5) * k / 3;
        std::uint8_t* top = &map[r * 224];
        std::uint8_t* bottom = &map[(143 - r) * 224];
        for (int c = 0; c < 112; ++c) {
            const double x = xs[c], q = x * x + y * y;
            const double p = (x / q) * 1.5, n = (-y / q) * 1.5;
            // Column 223 - c and row 143 - r have the negated centres, so one quadrant serves
            // four. The negated values are rounded afresh because halves don't mirror: 0.5 gives
            // 1, -0.5 gives 0.
            const auto vt = index(n), vb = index(-n), ul = index(p), ur = index(-p);
            top[c] = static_cast<std::uint8_t>(vt * 8 + ul);
            top[223 - c] = static_cast<std::uint8_t>(vt * 8 + ur);
            bottom[c] = static_cast<std::uint8_t>(vb * 8 + ul);
            bottom[223 - c] = static_cast<std::uint8_t>(vb * 8 + ur);
        }
    }
}

void reverseRows(const MapBytes& map, MapBytes& reversed) {
    for (int r = 0; r < 144; ++r)
        for (int c = 0; c < 224; ++c)
            reversed[r * 224 + 223 - c] = map[r * 224 + c];
}

// The 160 x 65 window must lie inside the map: u10 from 0 to 64, v10 from 0 to 79.
void frame(const MapBytes& map, const MapBytes& reversed,
           const std::array<std::uint8_t, 64 * 3>& colours, int v10, int u10, int scroll,
           std::uint8_t* out) {
    // Subtracts 8 * scroll modulo 64: with scroll 3 the bias is 40, and 10 + 20 + 40 = 70 masks to
    // 6, as 30 - 24 does.
    const auto bias = static_cast<std::uint8_t>(64 - 8 * scroll);
    std::uint8_t wide[64][4];
    for (int t = 0; t < 64; ++t)
        std::memcpy(wide[t], &colours[3 * t], 3);
    for (int y = 0; y < 65; ++y) {
        const std::uint8_t* a = &map[(v10 + y) * 224 + u10];
        // column u10 + 159 - x of row v10 + 64 - y, forwards in the reversed row
        const std::uint8_t* b = &reversed[(v10 + 64 - y) * 224 + 223 - (u10 + 159)];
        std::uint8_t texels[160];
        for (int x = 0; x < 160; ++x)
            texels[x] = static_cast<std::uint8_t>((a[x] + b[x] + bias) & 63);
        std::uint8_t* line = out + y * 480;
        // Each four-byte copy spills one byte into the next pixel, which then overwrites it; the
        // last pixel copies three to stay within the line.
        for (int x = 0; x < 159; ++x)
            std::memcpy(line + 3 * x, wide[texels[x]], 4);
        std::memcpy(line + 3 * 159, wide[texels[159]], 3);
    }
}

void rle8(std::span<const std::uint8_t> stream, int width, int height, std::uint8_t* out) {
    std::memset(out, 0, static_cast<std::size_t>(width) * height);
    const std::uint8_t* p = stream.data();
    const std::uint8_t* end = p + stream.size();
    // The stream's first row is the bottom one.
    int x = 0, y = height - 1;
    while (p + 2 <= end && y >= 0) {
        const unsigned count = p[0], value = p[1];
        p += 2;
        std::uint8_t* row = out + static_cast<std::size_t>(y) * width;
        if (count > 0) {
            const int n = std::min<int>(static_cast<int>(count), width - x);
            std::memset(row + x, static_cast<int>(value), static_cast<std::size_t>(n));
            x += n;
        } else if (value == 0) {
            x = 0;
            --y;
        } else if (value == 1) {
            break;
        } else {
            // The row takes only what fits, but the stream advances by the full count, padded to
            // even.
            const int n = std::min<int>(static_cast<int>(value), width - x);
            std::memcpy(row + x, p, static_cast<std::size_t>(n));
            x += n;
            p += value + (value & 1);
        }
    }
}

void lzw(std::span<const std::uint8_t> pixels, int colourBits, LzwTable& table,
         std::vector<std::uint8_t>& out) {
    const unsigned bits = static_cast<unsigned>(std::max(colourBits, 2));
    const unsigned clear = 1u << bits, end = clear + 1;
    const std::size_t row = std::size_t{1} << bits;
    table.codes.resize(std::size_t{4096} << bits);
    std::uint16_t* const codes = table.codes.data();
    out.push_back(static_cast<std::uint8_t>(bits));
    std::size_t count = out.size();
    out.push_back(0);
    // Keeps the index of the block's length byte, not a pointer, since push_back may move the
    // buffer.
    const auto emit = [&](std::uint8_t byte) {
        if (out[count] == 255) {
            count = out.size();
            out.push_back(0);
        }
        out.push_back(byte);
        ++out[count];
    };
    std::uint64_t pending = 0;
    unsigned pendingBits = 0, width = bits + 1, next = end + 1;
    const auto put = [&](unsigned code) {
        pending |= std::uint64_t{code} << pendingBits;
        for (pendingBits += width; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
            emit(static_cast<std::uint8_t>(pending));
        // Widens only after writing: with next at 8, this code still takes 3 bits and the
        // following one 4.
        if (next >= 1u << width)
            ++width;
    };
    std::fill_n(codes, clear * row, 0); // the single pixels' rows
    put(clear);
    unsigned current = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        // Row is the prefix's code, column the next pixel; 0 means no entry, as new codes start
        // above end. Pixels 1, 1, 1 at 2 bits give codes 4, 1, 6, 5.
        std::uint16_t& entry = codes[current * row + pixels[i]];
        if (entry != 0) {
            current = entry;
            continue;
        }
        put(current);
        current = pixels[i];
        if (next >= 4095) {
            // The clear code must go out at the old width, before the reset.
            put(clear);
            std::fill_n(codes, clear * row, 0);
            next = end + 1;
            width = bits + 1;
        } else {
            // A code's row is zeroed just before the code becomes reachable, which spares clearing
            // the whole table.
            std::fill_n(codes + next * row, row, 0);
            entry = static_cast<std::uint16_t>(next++);
        }
    }
    put(current);
    put(end);
    for (; pendingBits > 0; pendingBits = pendingBits > 8 ? pendingBits - 8 : 0, pending >>= 8)
        emit(static_cast<std::uint8_t>(pending));
    out.push_back(0);
}

} // namespace yardstick
