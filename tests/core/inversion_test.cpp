/*
 * Compares the v and u tables from computedTables() with fixed entries, with their own range and
 * mirror symmetry, and with the formula evaluated afresh for each cell in double and in long
 * double. The tests only read the tables, so their order does not matter.
 */
#include "inversion.h"
#include "support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

struct CellCase {
    int r, c, v, u;
};

} // namespace

TEST(InversionTables, KnownCells) {
    const CellCase cases[] = {
        {0, 0, 2, 4},    {0, 223, 2, 4},  {143, 0, 6, 4},  {143, 223, 6, 4}, // corners
        {71, 111, 7, 1}, {71, 112, 7, 7}, {72, 111, 1, 1}, {72, 112, 1, 7},  // around the centre
    };
    for (const CellCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << k.r << "," << k.c);
        EXPECT_EQ(computedTables().v[k.r][k.c], k.v);
        EXPECT_EQ(computedTables().u[k.r][k.c], k.u);
    }
}

TEST(InversionTables, EntriesAreTexelIndicesAndUIsAntisymmetric) {
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            ASSERT_GE(computedTables().v[r][c], 0);
            ASSERT_LE(computedTables().v[r][c], 7);
            ASSERT_GE(computedTables().u[r][c], 0);
            ASSERT_LE(computedTables().u[r][c], 7);
            // Column MapCols - 1 - c has the opposite x, so its index is negated modulo 8: in row
            // 71, 1 at column 111 faces 7 at column 112. The outer % 8 lets 0 face 0 instead of 8.
            ASSERT_EQ(computedTables().u[r][MapCols - 1 - c], (8 - computedTables().u[r][c]) % 8)
                << r << "," << c;
        }
}

// Every cell as the generator computes it, on its own and in its order of operations: the
// quadrants that share their intermediates give the same entries.
TEST(InversionTables, EveryCellAsComputedOnItsOwn) {
    const double k = 1 / std::sqrt(17728.0);
    const auto index = [](double d) {
        // 800 is a multiple of 8 and drops out; it keeps the sum positive, so the truncating cast
        // rounds down and % 8 is never negative. The 0.5 makes that rounding to nearest. For u at
        // cell 71,111, d is about -599.2: 201.3 becomes 201, and 201 % 8 is 1.
        return static_cast<int>(static_cast<long long>(800.5 + d) % 8);
    };
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            // The half-cell shift puts the centre between cells, so q is never zero.
            const double x = ((c - 112) + 0.5) * k / 3;
            const double y = ((r - 72) + 0.5) * k / 3;
            const double q = x * x + y * y;
            ASSERT_EQ(computedTables().u[r][c], index((x / q) * 1.5)) << r << "," << c;
            ASSERT_EQ(computedTables().v[r][c], index((-y / q) * 1.5)) << r << "," << c;
        }
}

// Extra precision in the root, the squares and their sum must not change a single entry.
TEST(InversionTables, AgreeWithExtendedPrecision) {
    const long double k = 1 / std::sqrt(17728.0L);
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            const long double x = ((c - 112) + 0.5L) * k / 3;
            const long double y = ((r - 72) + 0.5L) * k / 3;
            const long double q = x * x + y * y;
            const auto index = [](long double d) {
                return static_cast<int>(static_cast<long long>(800.5L + d * 1.5L) % 8);
            };
            ASSERT_EQ(computedTables().u[r][c], index(x / q)) << r << "," << c;
            ASSERT_EQ(computedTables().v[r][c], index(-y / q)) << r << "," << c;
        }
}
