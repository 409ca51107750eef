/*
 * Writes the full and the odd map file from the computed tables, reads both back and checks them
 * by digest, by known bytes and cell by cell against mapByte.
 */
#include "mapfiles.h"
#include "support.h"

#include <gtest/gtest.h>
#include <string>

using namespace testing_support;

namespace {

// Two digits make one byte, so "14" gives 20; a lone last digit is dropped.
std::string fromHex(const char* hex) {
    std::string bytes;
    for (; hex[0] && hex[1]; hex += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    return bytes;
}

} // namespace

// Each test gets its own scratch folder with both files freshly written.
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
    ASSERT_EQ(map.size(), 144 * 224);
    ASSERT_EQ(odd.size(), 144 * 112);
    EXPECT_EQ(map.substr(0, 16), fromHex("14141c1c1c1c1c1c1c1c1c1c1c1c1c1c"));
    EXPECT_EQ(odd.substr(0, 8), fromHex("141c1c1c1c1c1c1c"));
    const struct {
        int r, c, byte;
    } corners[] = {{0, 0, 20}, {0, 223, 20}, {143, 0, 52}, {143, 223, 52}};
    // The corners hold v * 8 + u: 2 * 8 + 4 is 20, and 6 * 8 + 4 is 52.
    for (const auto& k : corners)
        EXPECT_EQ(map[k.r * 224 + k.c], k.byte) << k.r << "," << k.c;
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c) {
            ASSERT_EQ(static_cast<std::uint8_t>(map[r * 224 + c]), mapByte(computedTables(), r, c));
            if (isOddMapColumn(c)) {
                // The odd file keeps two columns of every four, hence 112 to a row: columns 1, 2,
                // 5 and 6 land at 0, 1, 2 and 3.
                ASSERT_EQ(odd[r * 112 + 2 * (c / 4) + (c % 4) - 1], map[r * 224 + c])
                    << r << "," << c;
            }
        }
}
