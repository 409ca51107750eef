// What the README and the man pages quote as a program's output is the program's: each quoted
// command is run on what the text says it runs on, and the quote must be both in its output and,
// word for word, in the text. So neither can change without the other.
#include "colour.h"
#include "preview_decoder.h"
#include "texture.h"
#include "window_support.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <regex>
#include <tuple>

using namespace testing_support;

namespace {

// A text as a reader sees it, whitespace runs made one space: a man page's requests, font changes
// and escapes made plain, a Markdown text's code spans without their backticks.
std::string plainText(const std::filesystem::path& file) {
    std::string text = readBytes(file);
    if (file.extension() == ".1") {
        text = std::regex_replace(text,
                                  std::regex(R"(^\.(B|I|BR|IR|BI)? ?)", std::regex::multiline), "");
        const std::pair<const char*, const char*> escapes[] = {
            {R"(\\f[BIRP])", ""}, {R"(\\-)", "-"},    {R"(\\\(mu)", "\u00d7"}, {R"(\\\(lq)", "\""},
            {R"(\\\(rq)", "\""},  {R"(\\\(aq)", "'"}, {R"(\\&)", ""}};
        for (const auto& [escape, plain] : escapes)
            text = std::regex_replace(text, std::regex(escape), plain);
    } else {
        text = std::regex_replace(text, std::regex("`"), "");
    }
    return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

const std::filesystem::path Source = INVMAP_SOURCE_DIR;
const std::filesystem::path Readme = Source / "README.md",
                            TablesPage = Source / "docs" / "man" / "invmap-tables.1",
                            WindowPage = Source / "docs" / "man" / "invmap.1";

struct Outcome {
    int exitCode;
    std::string out, err;
};

// The program in `dir`, with a home and a locale of the test's own.
Outcome run(const ScratchDir& dir, const char* program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), qPath(dir));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(qPath(dir));
    process.start(QString::fromUtf8(program), arguments);
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// The bundled sample, as credits3.bmp in `dir`.
void placeSample(const ScratchDir& dir) {
    std::filesystem::copy_file(INVMAP_SAMPLE, dir / "credits3.bmp");
}

void expectQuoted(const std::string& quote, std::initializer_list<std::filesystem::path> texts) {
    for (const std::filesystem::path& text : texts)
        EXPECT_NE(plainText(text).find(quote), std::string::npos)
            << text.filename().string() << " does not quote: " << quote;
}

} // namespace

// The commands on the bundled sample: the pixel a port's debugger shows, the offsets of the first
// frame, the texture check, and the size of frame 24 as a PNG.
TEST(QuotedOutputs, TheSamplesOutputsAreTheProgramsOwn) {
    const struct {
        QStringList arguments;
        std::string quote; // a whole line of standard output or error, or a part of one
        std::initializer_list<std::filesystem::path> texts;
    } cases[] = {
        {{"--explain=0,0"},
         "counter 0: pixel (0, 0): map (8, 1) = 20, map (72, 160) = 4, texel 24 (row 3, column "
         "0), #FFAAAA, code 4",
         {Readme, TablesPage}},
        {{"--explain=41,27", "--first=77"},
         "pixel (41, 27): map (91, 96) = 41, map (101, 173) = 32, texel 33 (row 4, column 1), "
         "#FFFFFF, code 5",
         {Readme}},
        {{"--offsets=1"}, "v10=8, u10=1, v20=72, u20=160", {Readme, TablesPage}},
        {{},
         "invmap-tables: note: 4 of the 64 texels are none of the five target colours and code 0: "
         "(24,16) #22AA44, nearest #AA5555; (48,32) #102060, nearest #000000; (56,32) #102060, "
         "nearest #000000; (0,48) #22AA44, nearest #AA5555",
         {Readme}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ScratchDir dir;
        placeSample(dir);
        const Outcome done = run(dir, INVMAP_TABLES_BINARY, c.arguments);
        EXPECT_EQ(done.exitCode, 0);
        EXPECT_NE((done.out + done.err).find(c.quote), std::string::npos)
            << "the program prints: " << done.out << done.err;
        expectQuoted(c.quote, c.texts);
    }
    ScratchDir dir;
    placeSample(dir);
    for (const auto& [scale, size] : {std::pair{"1", "2,718"}, {"8", "5,773"}}) {
        ASSERT_EQ(run(dir, INVMAP_TABLES_BINARY,
                      {"--preview=f.png", "--first=24", QStringLiteral("--scale=") + scale})
                      .exitCode,
                  0);
        std::string bytes = std::to_string(std::filesystem::file_size(dir / "f.png"));
        bytes.insert(bytes.size() - 3, ",");
        EXPECT_EQ(bytes, size);
    }
    expectQuoted("the bundled sample's frame 24 takes 2,718 bytes at scale 1 and 5,773 at scale 8",
                 {Readme});
}

// The texture check that the man page quotes: three texels a shade off the colours the target
// draws, in a texture otherwise of those colours.
TEST(QuotedOutputs, TheTextureCheckOfTheManPage) {
    ScratchDir dir;
    Picture picture = asymmetricCredits(448, 320);
    for (Rgb32& pixel : picture.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    // Each a whole block of 8 x 8 pixels, as the artist draws a texel.
    for (const auto& [x, y, colour] :
         {std::tuple{0, 0, 0xFFAB0055u}, {24, 8, 0xFFFEFEFEu}, {56, 56, 0xFF000001u}})
        for (int v = y; v < y + 8; ++v)
            for (int u = x; u < x + 8; ++u)
                picture.pixels[static_cast<std::size_t>(v) * picture.width + u] = colour;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(picture));
    const Outcome done = run(dir, INVMAP_TABLES_BINARY, {});
    const std::string quote =
        "invmap-tables: note: 3 of the 64 texels are none of the five target colours and code 0: "
        "(0,0) #AB0055, nearest #AA0055; (24,8) #FEFEFE, nearest #FFFFFF; (56,56) #000001, "
        "nearest #000000";
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.err, quote + "\n");
    expectQuoted(quote, {TablesPage});
}

// The failures the texts quote, in the words the programs print.
TEST(QuotedOutputs, TheQuotedFailuresAreTheProgramsOwn) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "home" / "user" / "art");
    const Outcome missing = run(dir, INVMAP_TABLES_BINARY, {"home/user/art"});
    EXPECT_EQ(missing.exitCode, 1);
    // The folder searched is named as the system names it: here under the test's own folder.
    std::string named = missing.err;
    const std::string scratch = dir.path().string();
    if (const std::size_t at = named.find(scratch); at != std::string::npos)
        named.erase(at, scratch.size());
    EXPECT_EQ(named, "invmap-tables: \"credits3.bmp\": No such file or directory (in "
                     "/home/user/art)\n");
    expectQuoted("invmap-tables: \"credits3.bmp\": No such file or directory (in /home/user/art)",
                 {Readme});

    const Outcome wrong = run(dir, INVMAP_BINARY, {"--frobnicate"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.err, "invmap: unrecognized option '--frobnicate'\n"
                         "Try 'invmap --help' for more information.\n");
    expectQuoted("invmap: unrecognized option '--frobnicate' and Try 'invmap --help' for more "
                 "information.",
                 {Readme});
    expectQuoted("Try 'invmap-tables --help' for more information.", {Readme});

    // On the sample: a preview's name held by a folder, a table file that is the credits image,
    // and a screenshot in which no frame shows.
    placeSample(dir);
    std::filesystem::create_directory(dir / "p.gif");
    writeBytes(dir / "shot.png",
               qBitmapBytes({100, 100, std::vector<Rgb32>(100 * 100, 0xFF000000)}));
    const struct {
        QStringList arguments;
        int exitCode;
        std::string quote; // the end of a line the program prints
    } failures[] = {
        {{"--preview=p.gif", "--first=1"}, 1, "\"p.gif\": Is a directory"},
        {{}, 1, "\"map\": Is the credits image itself"},
        {{"--compare=shot.png"}, 1, "no frame of any counter is found in \"shot.png\""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.arguments.join(' ').toStdString());
        if (f.arguments.isEmpty()) // the tables alone: their first file leads to the image
            std::filesystem::create_symlink("credits3.bmp", dir / "map");
        const Outcome done = run(dir, INVMAP_TABLES_BINARY, f.arguments);
        std::filesystem::remove(dir / "map");
        EXPECT_EQ(done.exitCode, f.exitCode);
        const std::string printed = done.out + done.err;
        EXPECT_NE(printed.find(f.quote + "\n"), std::string::npos) << printed;
        expectQuoted(f.quote, {Readme});
    }
}

// The texts' comparison: frame 50 of the sample at zoom 3, at (12, 30) of a screenshot, two of its
// pixels drawn in another of the target's colours.
TEST(QuotedOutputs, TheQuotedComparisonIsTheProgramsOwn) {
    ScratchDir dir;
    placeSample(dir);
    ASSERT_EQ(run(dir, INVMAP_TABLES_BINARY,
                  {"--preview=frame.png", "--first=50", "--scale=3", "--target-colours"})
                  .exitCode,
              0);
    const Decoded frame = decodePng(dir / "frame.png");
    Picture shot{520, 240, std::vector<Rgb32>(520 * 240, 0xFF000000)};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb pixel = frame.at(x, y);
            shot.pixels[static_cast<std::size_t>(y + 30) * shot.width + x + 12] =
                0xFF000000u | pixel.r << 16 | pixel.g << 8 | pixel.b;
        }
    // Two frame pixels, each a 3 x 3 block, in the colour of another code: (80, 32), of code 3,
    // in #FFAAAA, the colour of code 4, and (120, 50), of code 4, in #AA5555.
    for (const auto& [fx, fy, colour] : {std::tuple{80, 32, 0xFFFFAAAAu}, {120, 50, 0xFFAA5555u}})
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                shot.pixels[static_cast<std::size_t>(30 + 3 * fy + y) * shot.width + 12 + 3 * fx +
                            x] = colour;
    writeBytes(dir / "shot.bmp", qBitmapBytes(shot));
    const Outcome done = run(dir, INVMAP_TABLES_BINARY, {"--compare=shot.bmp", "--first=50"});
    EXPECT_EQ(done.exitCode, 1) << done.err;
    const std::string found = "counter 50 at (12, 30), zoom 3: 2 of the 9764 pixels differ (636 "
                              "of texels that code 0 not compared)";
    EXPECT_EQ(done.out.substr(0, done.out.find('\n')), found) << done.out;
    EXPECT_NE(done.out.find("\n  (80, 32): code 3 expected, 4 found\n"), std::string::npos)
        << done.out;
    expectQuoted(found, {Readme, TablesPage});
    expectQuoted("(80, 32): code 3 expected, 4 found", {Readme});
    const std::string same = "the same frame at every counter with the offsets v10=9, u10=56, "
                             "v20=73, u20=215 and counter mod 8 = 2; the next is 3594";
    EXPECT_NE(done.out.find("\n" + same + "\n"), std::string::npos) << done.out;
    expectQuoted(same, {Readme});

    // The frame among counters that do not show it: none found, the best candidate named.
    const Outcome none =
        run(dir, INVMAP_TABLES_BINARY, {"--compare=frame.png", "--first=60", "--frames=8"});
    EXPECT_EQ(none.exitCode, 1) << none.err;
    const std::string notFound = "no frame of the counters 60 to 67 is found in \"frame.png\"";
    const std::string candidate =
        "best candidate: counter 67 at (261, 18), zoom 1, 77 % of pixels differ";
    EXPECT_EQ(none.out, notFound + "\n" + candidate + "\n");
    expectQuoted(notFound, {Readme});
    expectQuoted(candidate, {Readme, TablesPage});
}

namespace {

// The asymmetric credits with white for every colour the target does not draw: a texture of
// target colours, each texel a block of 8 x 8 pixels.
Picture targetCredits() {
    Picture picture = asymmetricCredits(448, 320);
    for (Rgb32& pixel : picture.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    return picture;
}

std::string texturesNotes(const Bytes& credits) {
    ScratchDir dir;
    writeBytes(dir / "credits3.bmp", credits);
    const Outcome done = run(dir, INVMAP_TABLES_BINARY, {});
    EXPECT_EQ(done.exitCode, 0) << "advice only";
    return done.err;
}

} // namespace

// The notes that tell why, as the README and the man page quote them: a 16-bit file, a drawing
// shifted by 3 pixels, a texture drawn one pixel a texel, soft edges.
TEST(QuotedOutputs, TheTextureCheckTellsWhy) {
    const Picture drawn = targetCredits();
    Picture shifted = drawn, onePixelATexel{448, 320, std::vector<Rgb32>(448 * 320, 0xFFFFFFFF)},
            soft = drawn;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            shifted.pixels[static_cast<std::size_t>(y) * drawn.width + x] =
                x < 3 ? 0xFFFFFFFF : drawn.at(x - 3, y);
            if (x < 8 && y < 8)
                onePixelATexel.pixels[static_cast<std::size_t>(y) * drawn.width + x] =
                    drawn.at(8 * x, 8 * y);
            // Each texel's last column halfway to the next texel's colour: an anti-aliased edge.
            if (x % 8 == 7 && x < 63 && y < 64) {
                const Rgb32 a = drawn.at(x, y), b = drawn.at(x + 1, y);
                Rgb32 half = 0xFF000000;
                for (const int shift : {0, 8, 16})
                    half |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) / 2) << shift;
                soft.pixels[static_cast<std::size_t>(y) * drawn.width + x] = half;
            }
        }
    const std::string sixteenBits = texturesNotes(
        bmpOf(drawn, {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x7E0, 0x1F}}));
    const struct {
        const char* name;
        std::string err, quote;
        std::initializer_list<std::filesystem::path> texts;
    } cases[] = {
        {"16-bit",
         sixteenBits,
         "invmap-tables: note: The image has 16 bits a pixel (5-6-5), which cannot hold #AA0055, "
         "#AA5555 and #FFAAAA exactly: save it at 24 bits or indexed",
         {Readme, TablesPage}},
        {"16-bit, its texels",
         sixteenBits,
         "28 of the 64 texels are none of the five target colours and code 0: (8,0) #FFAAAD, "
         "nearest #FFAAAA; (24,0) #AD5552, nearest #AA5555;",
         {Readme}},
        {"shifted",
         texturesNotes(bmpOf(shifted, {})),
         "invmap-tables: note: 63 of the 64 texel blocks are not one colour, though only the "
         "top-left pixel of each is read: (0,0), (8,0), (16,0), (24,0), (32,0), (40,0), (48,0), "
         "(56,0) and 55 more; the whole drawing lies shifted by (3,0): move it by (-3,0), so that "
         "each block starts at its sample point",
         {Readme}},
        {"one pixel a texel",
         texturesNotes(bmpOf(onePixelATexel, {})),
         "invmap-tables: note: 1 of the 64 texel blocks is not one colour, though only its "
         "top-left pixel is read: (0,0); it holds the texture drawn one pixel a texel: draw each "
         "texel as a block of 8 \u00D7 8 pixels, as scaling the drawing by 8 with no "
         "interpolation does",
         {Readme}},
        {"soft edges",
         texturesNotes(bmpOf(soft, {})),
         "; their edges are soft, in colours between two target colours, as anti-aliasing or a "
         "soft brush draws them: draw with a hard-edged pencil, anti-aliasing off",
         {Readme}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_NE(k.err.find(k.quote), std::string::npos) << k.err;
        expectQuoted(k.quote, k.texts);
    }
}
