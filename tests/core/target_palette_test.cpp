// The target colours as palette files: each format read back by a parser of its own, written
// from what the format's documentation gives, finds the five colours in the order of their
// codes.
#include "support.h"
#include "target_palette.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace testing_support;

namespace {

struct Colour {
    int r, g, b;
    bool operator==(const Colour&) const = default;
};

std::vector<Colour> fiveColours() {
    std::vector<Colour> colours;
    colours.reserve(CodedColours.size());
    for (const CodedColour& coded : CodedColours)
        colours.push_back({redOf(coded.colour), greenOf(coded.colour), blueOf(coded.colour)});
    return colours;
}

// GIMP: the magic line, then header lines ("Name:", "Columns:") and comments, then "R G B name".
std::vector<Colour> readGimp(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "GIMP Palette");
    std::vector<Colour> colours;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.starts_with("Name:") ||
            line.starts_with("Columns:"))
            continue;
        std::istringstream fields(line);
        Colour c{};
        EXPECT_TRUE(fields >> c.r >> c.g >> c.b) << line;
        colours.push_back(c);
    }
    return colours;
}

// JASC: "JASC-PAL", the version "0100", the count, then that many "R G B" lines, each ending in
// CR LF.
std::vector<Colour> readJasc(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "JASC-PAL");
    EXPECT_EQ(lines[1], "0100");
    const std::size_t count = std::stoul(lines[2]);
    EXPECT_EQ(lines.size(), 3 + count);
    std::vector<Colour> colours;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        Colour c{};
        EXPECT_TRUE(fields >> c.r >> c.g >> c.b) << lines[i];
        colours.push_back(c);
    }
    return colours;
}

// Photoshop: 256 RGB triplets, then the count of colours used and the transparent index, both
// big-endian 16-bit.
std::vector<Colour> readPhotoshop(const std::string& bytes) {
    EXPECT_EQ(bytes.size(), 772u);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
    const std::size_t count = byte(768) << 8 | byte(769);
    EXPECT_EQ(byte(770) << 8 | byte(771), 0xFFFF) << "no transparent entry";
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back({byte(3 * i), byte(3 * i + 1), byte(3 * i + 2)});
    for (std::size_t i = 3 * count; i < 768; ++i)
        EXPECT_EQ(byte(i), 0) << i;
    return colours;
}

} // namespace

TEST(TargetPalette, EachFormatHoldsTheFiveInCodeOrder) {
    EXPECT_EQ(readGimp(targetPaletteBytes(PaletteFormat::Gimp)), fiveColours());
    EXPECT_EQ(readJasc(targetPaletteBytes(PaletteFormat::Jasc)), fiveColours());
    EXPECT_EQ(readPhotoshop(targetPaletteBytes(PaletteFormat::Photoshop)), fiveColours());
    EXPECT_EQ(targetPaletteBytes(PaletteFormat::None), "");
}

TEST(TargetPalette, TheFormatIsTheNamesEnding) {
    const struct {
        const char* name;
        PaletteFormat format;
    } cases[] = {
        {"t.gpl", PaletteFormat::Gimp},   {"T.GPL", PaletteFormat::Gimp},
        {"a/b.pal", PaletteFormat::Jasc}, {"x.Act", PaletteFormat::Photoshop},
        {".gpl", PaletteFormat::None},    {"t.gpl.txt", PaletteFormat::None},
        {"gpl", PaletteFormat::None},     {"t.png", PaletteFormat::None},
    };
    for (const auto& k : cases)
        EXPECT_EQ(paletteFormatOf(k.name), k.format) << k.name;
}

TEST(TargetPalette, WrittenAsTheBytesOrRefused) {
    ScratchDir dir;
    for (const char* name : {"t.gpl", "t.pal", "t.act"}) {
        writeTargetPalette(dir / name);
        EXPECT_EQ(readBytes(dir / name), targetPaletteBytes(paletteFormatOf(name))) << name;
    }
    try {
        writeTargetPalette(dir / "t.txt");
        ADD_FAILURE() << "no palette of that ending";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), ("\"" + displayName(dir / "t.txt") +
                                    "\": The palette file must end in .gpl, .pal or .act")
                                       .c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "t.txt"));
}
