#include "inversion.h"

#include <cmath>

namespace {

// Distance of the grid's corner cell from its centre, in cells: sqrt(72^2 + 112^2).
constexpr double CornerDistanceSquared = 17728.0;
constexpr double Scale = 1.5;
// A multiple of 8 plus one half: truncating a positive number rounds it half up,
// and the multiple of 8 leaves the texel index unchanged.
constexpr double RoundingOffset = 800.5;

// Each coordinate goes through exactly the same double operations, in the same order, as
// the target's generator does; hoisting the per-row and per-column terms out of the cell loop
// keeps every intermediate identical.
double cellCoordinate(int index, int centre, double k) {
    return ((index - centre) + 0.5) * k / 3;
}

// trunc to 64 bits, then mod 8 as the non-negative remainder (the mask gives it for any sign).
std::int32_t texelIndex(double coordinate) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(RoundingOffset + coordinate) & 7);
}

} // namespace

// The grid is symmetric about its centre, and so are the doubles: x(223 - c) = -x(c) and
// y(143 - r) = -y(r) exactly, so q is the same in all four quadrants, and p and n, made of a
// division and a multiplication that round symmetrically, only change sign. Each quadrant cell's
// p and n thus serve four cells, whose entries are then rounded each on its own, as if every
// cell had been computed by itself.
void computeInversionTables(InversionTables& tables) {
    constexpr int HalfRows = MapRows / 2, HalfCols = MapCols / 2;
    const double k = 1 / std::sqrt(CornerDistanceSquared);
    std::array<double, HalfCols> xs{};
    for (int c = 0; c < HalfCols; ++c)
        xs[c] = cellCoordinate(c, 112, k);

    for (int r = 0; r < HalfRows; ++r) {
        const double y = cellCoordinate(r, 72, k);
        const int mirroredRow = MapRows - 1 - r;
        for (int c = 0; c < HalfCols; ++c) {
            const double x = xs[c];
            const double q = x * x + y * y;
            const double p = (x / q) * Scale;  // column coordinate of 1.5 / (x + iy)
            const double n = (-y / q) * Scale; // row coordinate
            const int mirroredCol = MapCols - 1 - c;
            tables.v[r][c] = tables.v[r][mirroredCol] = texelIndex(n);
            tables.v[mirroredRow][c] = tables.v[mirroredRow][mirroredCol] = texelIndex(-n);
            tables.u[r][c] = tables.u[mirroredRow][c] = texelIndex(p);
            tables.u[r][mirroredCol] = tables.u[mirroredRow][mirroredCol] = texelIndex(-p);
        }
    }
}
