/*
 * Checks the inversion tables, then the two map files written from them. The tables are compared
 * with hand-picked cells, with their range and symmetry, and with the formula evaluated cell by
 * cell in double and in long double. The file tests write both maps into a scratch directory, read
 * them back and check digests, sizes and the place of each byte.
 */
#include "inversion.h"
#include "mapfiles.h"
#include "support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

std::string fromHex(const char* hex) {
    std::string bytes;
    // Takes two digits at a time; a lone last digit is dropped, and hex[1] is read only when
    // hex[0] is not the terminator.
    for (; hex[0] && hex[1]; hex += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    return bytes;
}

// The map file test reuses this with v as the whole expected byte and u unread.
struct CellCase {
    int r, c, v, u;
};

} // namespace

// Cell (72, 112) by the formula used below: x and y are both half a step, so x / q * 1.5 is about
// 599.16. Then 800.5 + 599.16 gives 1399, which is 7 mod 8 for u, and 800.5 - 599.16 gives 201,
// which is 1 for v.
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
            // Mirroring the column negates x, and so the index modulo 8: columns 111 and 112 of
            // row 71 hold 1 and 7. The outer % 8 keeps 0 paired with 0 instead of 8.
            ASSERT_EQ(computedTables().u[r][MapCols - 1 - c], (8 - computedTables().u[r][c]) % 8)
                << r << "," << c;
        }
}

// Every cell as the generator computes it, on its own and in its order of operations: the
// quadrants that share their intermediates give the same entries.
TEST(InversionTables, EveryCellAsComputedOnItsOwn) {
    const double k = 1 / std::sqrt(17728.0);
    // 800 is a multiple of 8, so it leaves the remainder alone, and it exceeds the largest swing
    // of about 599, so the sum stays positive: the cast then rounds down and % cannot give a
    // negative index.
    const auto index = [](double d) {
        return static_cast<int>(static_cast<long long>(800.5 + d) % 8);
    };
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            // The half step puts the centre between cells, so q is never zero.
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

class MapFiles : public testing::Test {
protected:
    void SetUp() override {
        writeMapFile(computedTables(), scratch / "map");
        writeOddMapFile(computedTables(), scratch / "mapodd");
        map = readBytes(scratch / "map");
        odd = readBytes(scratch / "mapodd");
    }
    ScratchDir scratch;
    std::string map, odd;
};

// Guards the exact bytes the target machine consumes, on every compiler and flag set.
TEST_F(MapFiles, MatchGoldenDigests) {
    EXPECT_EQ(sha256Hex(map), "e3fce16e5e88d3f9af99019a81d489fa5eda51ac477c1ab8b07c7ff27525e3e0");
    EXPECT_EQ(sha256Hex(odd), "9a7b62773362be0cfb24e4b998f4f73e6c74424cb7586967eef4317513769c0c");
}

TEST_F(MapFiles, LayoutAndKnownBytes) {
    // The sizes are asserted first because the checks below index into both strings.
    ASSERT_EQ(map.size(), 144 * 224);
    ASSERT_EQ(odd.size(), 144 * 112);
    // 0x14 is 20, which is v * 8 + u for the corner's v = 2 and u = 4.
    EXPECT_EQ(map.substr(0, 16), fromHex("14141c1c1c1c1c1c1c1c1c1c1c1c1c1c"));
    EXPECT_EQ(odd.substr(0, 8), fromHex("141c1c1c1c1c1c1c"));
    const CellCase corners[] = {{0, 0, 20, 0}, {0, 223, 20, 0}, {143, 0, 52, 0}, {143, 223, 52, 0}};
    for (const CellCase& k : corners)
        EXPECT_EQ(map[k.r * 224 + k.c], k.v) << k.r << "," << k.c;
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            ASSERT_EQ(static_cast<std::uint8_t>(map[r * 224 + c]), mapByte(computedTables(), r, c));
            if (isOddMapColumn(c)) {
                // Two columns of every four are kept, packed side by side: columns 1, 2, 5 and 6
                // go to places 0, 1, 2 and 3 of their row.
                ASSERT_EQ(odd[r * 112 + 2 * (c / 4) + (c % 4) - 1], map[r * 224 + c])
                    << r << "," << c;
            }
        }
}
