#pragma once
// The inversion tables: for every cell of a 144 x 224 grid, the texel that the plane
// inversion z -> 1.5 / z about the grid's centre lands on.
//
//   V[r][c], U[r][c]   r = 0..143 (rows), c = 0..223 (columns), 32-bit signed, each 0..7
//                      once computed
//   map byte           V * 8 + U, a texel index 0..63
//
// The grid's centre lies between rows 71/72 and columns 111/112; its corners lie about
// 1/3 from the centre, so the inversion sweeps roughly -600..600 texels near the middle.

#include <array>
#include <cstdint>

constexpr int MapRows = 144;
constexpr int MapCols = 224;

using InversionTable = std::array<std::array<std::int32_t, MapCols>, MapRows>;

struct InversionTables {
    InversionTable v{}; // row-direction texel index
    InversionTable u{}; // column-direction texel index
};

// Fills both tables. Bit-exact on every IEEE-754 double platform: build without fast-math
// and without contraction, since a fused multiply-add would change some entries.
void computeInversionTables(InversionTables& tables);

constexpr std::uint8_t mapByte(const InversionTables& t, int r, int c) {
    return static_cast<std::uint8_t>(t.v[r][c] * 8 + t.u[r][c]);
}
