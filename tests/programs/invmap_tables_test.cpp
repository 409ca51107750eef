#include "credits_template.h"
#include "frame.h"
#include "loop.h"
#include "png_fixture.h"
#include "png_preview.h"
#include "preview_decoder.h"
#include "startup.h"
#include "target_palette.h"
#include "window_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testing_support;

namespace {

struct Finished {
    int exitCode;
    QByteArray out, err;
};

Finished
runProgram(const ScratchDir& dir, const QString& program, const QStringList& arguments,
           const QString& standardOutput = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(qPath(dir));
    if (!standardOutput.isEmpty())
        process.setStandardOutputFile(standardOutput);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

Finished runTables(const ScratchDir& dir, const QStringList& arguments = {},
                   const QString& standardOutput = {}) {
    return runProgram(dir, QStringLiteral(INVMAP_TABLES_BINARY), arguments, standardOutput);
}

// The three files as the table code writes them in-process for the asymmetric credits.
struct ExpectedFiles {
    ExpectedFiles() {
        TableState state;
        state.credits = bitmapOf(asymmetricCredits(448, 320));
        buildTables(state, dir.path());
    }
    QByteArray operator[](const char* name) const { return readQBytes(dir / name); }
    ScratchDir dir;
};

const ExpectedFiles& expectedFiles() {
    static const ExpectedFiles files;
    return files;
}

void placeCredits(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
}

// What every run that writes the tables from those credits says of their texture, worked out by
// hand: the texels (x,y) whose (2y + 3x + y * y) mod 7 is 5 or 6 are the two inks the target
// does not draw.
const std::string Note =
    "invmap-tables: note: 17 of the 64 texels are none of the five target colours and code 0: "
    "(16,0) #102060, nearest #000000; (32,0) #22AA44, nearest #AA5555; (8,8) #102060, nearest "
    "#000000; (24,8) #22AA44, nearest #AA5555; (32,16) #102060, nearest #000000; (48,16) #22AA44, "
    "nearest #AA5555; (32,24) #102060, nearest #000000; (48,24) #22AA44, nearest #AA5555 and 9 "
    "more\n";

// The same credits with white for every colour the target does not draw, so that nothing is
// noted.
Picture targetCredits() {
    Picture picture = asymmetricCredits(448, 320);
    for (Rgb32& pixel : picture.pixels)
        if (colourCode(tcolorFromRgb32(pixel)) == 0)
            pixel = 0xFFFFFFFF;
    return picture;
}
void placeTargetCredits(const std::filesystem::path& dir) {
    writeBytes(dir / "credits3.bmp", qBitmapBytes(targetCredits()));
}

} // namespace

TEST(TablesCommand, WritesTheSameFilesAsTheWindow) {
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(), Note);
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readQBytes(dir / name), expectedFiles()[name]) << name;
}

// Texels that code 0 are told, and still the tables are written and the run succeeds; a texture
// of target colours alone is told nothing.
TEST(TablesCommand, NotesTheTexelsThatCodeZero) {
    ScratchDir dir;
    placeTargetCredits(dir.path());
    Finished run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
    writeBytes(dir / "credits3.bmp",
               qBitmapBytes({8, 8, std::vector<Rgb32>(64, 0xFFAB0055)})); // one step off
    run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(),
              "invmap-tables: note: The image is 8 \u00D7 8 pixels, and 63 of the 64 sample points "
              "lie beyond it and code 0: the texture is read from every eighth pixel, (0,0) to "
              "(56,56), of an image at least 57 \u00D7 57\n"
              "invmap-tables: note: 1 of the 64 texels is none of the five target colours and "
              "codes 0: (0,0) #AB0055, nearest #AA0055\n");
    EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, '\0'));
}

// Every command line and what comes of it. '@' in an expected text stands for the scratch
// directory the command runs in.
// The texture check tells why: a 16-bit file that cannot hold the target colours, first, and a
// drawing off its place by how much. Advice only: the run succeeds and the tables are written.
TEST(TablesCommand, TellsWhyTexelsComeOutWrong) {
    ScratchDir dir;
    const Picture drawn = targetCredits();
    writeBytes(dir / "credits3.bmp",
               bmpOf(drawn, {.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x1F}}));
    Finished run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    const std::string sixteenBits = run.err.toStdString();
    EXPECT_EQ(sixteenBits.rfind("invmap-tables: note: The image has 16 bits a pixel (5-6-5), which "
                                "cannot hold #AA0055, #AA5555 and #FFAAAA exactly: save it at 24 "
                                "bits or indexed\ninvmap-tables: note: ",
                                0),
              0u)
        << sixteenBits;
    EXPECT_NE(
        sixteenBits.find(
            " of the 64 texels are none of the five target colours and code 0: "
            "(8,0) #FFAAAD, nearest #FFAAAA; (24,0) #AD5552, nearest #AA5555; (40,0) #AD0052, "
            "nearest #AA0055;"),
        std::string::npos)
        << sixteenBits;

    Picture shifted = drawn;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            shifted.pixels[static_cast<std::size_t>(y) * drawn.width + x] =
                x < 3 ? 0xFFFFFFFF : drawn.at(x - 3, y);
    writeBytes(dir / "credits3.bmp", qBitmapBytes(shifted));
    run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    const std::string err = run.err.toStdString();
    EXPECT_EQ(err.rfind("invmap-tables: note: ", 0), 0u) << err;
    EXPECT_NE(err.find(" texel blocks are not one colour, though only the top-left pixel of each "
                       "is read: (0,0), (8,0), "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("; the whole drawing lies shifted by (3,0): move it by (-3,0), so that "
                       "each block starts at its sample point\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(readQBytes(dir / "tex").size(), 128 * 256);
}

TEST(TablesCommand, ArgumentsAndOutcomes) {
    enum Setup {
        Credits,
        NoCredits,
        BadCredits,
        CreditsInArt,
        TexBlocked,
        ArtBehindALink,
        OwnNames
    };
    const std::string Try = "Try 'invmap-tables --help' for more information.\n";
    const std::string Gone = "invmap-tables: \"gone/p.gif\": No such file or directory\n";
    const auto usage = [&Try](const std::string& problem) {
        return "invmap-tables: " + problem + "\n" + Try;
    };
    const struct {
        QStringList arguments;
        Setup setup;
        int exitCode;
        const char* out;      // the start of standard output
        std::string err;      // all of standard error
        const char* tablesIn; // where map, mapodd and tex appear; null: nowhere
    } cases[] = {
        {{}, Credits, 0, "", "", "."},
        {{"--help"}, Credits, 0, "Usage: invmap-tables [OPTION]... [DIR | FILE]\n", "", nullptr},
        {{"--version"}, Credits, 0, "invmap-tables (invmap) 1.", "", nullptr},
        // --help and --version win wherever they stand, and nothing is written.
        {{"--help", "extra"}, Credits, 0, "Usage: ", "", nullptr},
        {{"art", "--help"}, CreditsInArt, 0, "Usage: ", "", nullptr},
        {{"--preview", "p.gif", "--version"}, Credits, 0, "invmap-tables (invmap)", "", nullptr},
        {{"--fast"}, Credits, 2, "", usage("unrecognized option '--fast'"), nullptr},
        {{"art", "art"}, CreditsInArt, 2, "", usage("extra operand 'art'"), nullptr},
        {{"art"}, CreditsInArt, 0, "", "", "art"},
        {{"link"}, ArtBehindALink, 0, "", "", "art"},
        // A credits image of any name, a bitmap or a PNG: the tables go beside it.
        {{"art/texture.bmp"}, OwnNames, 0, "", "", "art"},
        {{"art/texture.png"}, OwnNames, 0, "", "", "art"},
        {{"art/texture.png", "--preview=p.png"}, OwnNames, 0, "", "", "art"},
        {{"art/notes.txt"},
         OwnNames,
         1,
         "",
         "invmap-tables: \"notes.txt\": Bitmap image is not valid: it does not start with the "
         "bitmap signature \"BM\" (in @/art)\n",
         nullptr},
        {{"art/"}, CreditsInArt, 0, "", "", "art"},
        {{"art/credits3.bmp"}, CreditsInArt, 0, "", "", "art"},
        {{"@/art"}, CreditsInArt, 0, "", "", "art"},
        {{"credits3.bmp"}, Credits, 0, "", "", "."},
        {{"--", "art"}, CreditsInArt, 0, "", "", "art"},
        {{"--preview=p.png", "--", "art"}, CreditsInArt, 0, "", "", "art"},
        {{"--", "--preview"},
         Credits,
         1,
         "",
         "invmap-tables: \"--preview\": No such file or directory\n",
         nullptr},
        {{"art/credits3.bmp"},
         Credits,
         1,
         "",
         "invmap-tables: \"art\": No such file or directory\n",
         nullptr},
        {{"nowhere"},
         Credits,
         1,
         "",
         "invmap-tables: \"nowhere\": No such file or directory\n",
         nullptr},
        {{"credits3.bmp/x"},
         Credits,
         1,
         "",
         "invmap-tables: \"credits3.bmp/x\": Not a directory\n",
         nullptr},
        {{"art/other.bmp"},
         CreditsInArt,
         1,
         "",
         "invmap-tables: \"art/other.bmp\": No such file or directory\n",
         nullptr},
        {{},
         NoCredits,
         1,
         "",
         "invmap-tables: \"credits3.bmp\": No such file or directory (in @)\n",
         nullptr},
        {{"art"}, NoCredits, 1, "", "invmap-tables: \"art\": No such file or directory\n", nullptr},
        {{},
         BadCredits,
         1,
         "",
         "invmap-tables: \"credits3.bmp\": Bitmap image is not valid: the header is cut short "
         "(in @)\n",
         nullptr},
        {{}, TexBlocked, 1, "", "invmap-tables: \"tex\": Is a directory\n", nullptr},
        {{"--preview"}, Credits, 2, "", usage("option '--preview' requires an argument"), nullptr},
        {{"--preview", "p.jpg"},
         Credits,
         2,
         "",
         usage("the preview file must end in .gif or .png: \"p.jpg\""),
         nullptr},
        {{"--preview", ".gif"},
         Credits,
         2,
         "",
         usage("the preview file must end in .gif or .png: \".gif\""),
         nullptr},
        // Frame options without a preview, wherever they stand.
        {{"--frames", "5"},
         Credits,
         2,
         "",
         usage("--frames goes with --preview, --explain or --compare"),
         nullptr},
        {{"--scale", "2", "art"},
         CreditsInArt,
         2,
         "",
         usage("--scale goes with --preview"),
         nullptr},
        {{"--explain=0,0", "--scale=2"},
         Credits,
         2,
         "",
         usage("--scale goes with --preview"),
         nullptr},
        {{"art", "--first=3"},
         CreditsInArt,
         2,
         "",
         usage("--first goes with --preview, --offsets, --explain or --compare"),
         nullptr},
        {{"--offsets=2", "--frames=3"},
         Credits,
         2,
         "",
         usage("--frames goes with --preview, --explain or --compare"),
         nullptr},
        // Where a pixel comes from, after the tables; any pixel of the frame, no other.
        {{"--explain", "159,64", "--first=-1", "--frames=2"},
         Credits,
         0,
         "counter -1: pixel (159, 64), mirrored from (0, 0): map (72, 160) = 4, map (8, 1) = 20, "
         "texel 32 ",
         "",
         "."},
        {{"--explain=0,0", "--preview=p.png", "--frames=2"},
         Credits,
         0,
         "counter 0: pixel (0, 0): map (8, 1) = 20, map (72, 160) = 4, texel 24 (row 3, column "
         "0), ",
         "",
         "."},
        {{"--explain=160,0"},
         Credits,
         2,
         "",
         usage("--explain takes X,Y, a pixel of the 160 x 65 frame from 0,0 to 159,64, not "
               "\"160,0\""),
         nullptr},
        {{"--explain=3,-1"},
         Credits,
         2,
         "",
         usage("--explain takes X,Y, a pixel of the 160 x 65 frame from 0,0 to 159,64, not "
               "\"3,-1\""),
         nullptr},
        {{"--explain=3,4,"},
         Credits,
         2,
         "",
         usage("--explain takes X,Y, a pixel of the 160 x 65 frame from 0,0 to 159,64, not "
               "\"3,4,\""),
         nullptr},
        {{"--explain=3"},
         Credits,
         2,
         "",
         usage("--explain takes X,Y, a pixel of the 160 x 65 frame from 0,0 to 159,64, not "
               "\"3\""),
         nullptr},
        // The offsets of frames: alone, with the tables, and with a preview.
        {{"--offsets=2"},
         Credits,
         0,
         "v10=8, u10=1, v20=72, u20=160\nv10=8, u10=1, v20=72, u20=160\n",
         "",
         nullptr},
        {{"--offsets", "1", "--first=24", "art"},
         CreditsInArt,
         0,
         "v10=71, u10=21, v20=135, u20=180\n",
         "",
         "art"},
        {{"--first=48", "--offsets=1", "--preview=p.png"},
         Credits,
         0,
         "v10=8, u10=54, v20=72, u20=213\n",
         "",
         "."},
        {{"--offsets=100000", "--preview", "gone/p.gif"}, Credits, 1, "", Gone, "."},
        {{"--offsets=100001"},
         Credits,
         2,
         "",
         usage("--offsets takes a whole number from 1 to 100000, not \"100001\""),
         nullptr},
        {{"--offsets=0"},
         Credits,
         2,
         "",
         usage("--offsets takes a whole number from 1 to 100000, not \"0\""),
         nullptr},
        {{"--offsets=1"}, NoCredits, 0, "v10=8, u10=1, v20=72, u20=160\n", "", nullptr},
        {{"--offsets=1"}, TexBlocked, 0, "v10=8, u10=1, v20=72, u20=160\n", "", nullptr},
        {{"--offsets=1", "."},
         NoCredits,
         1,
         "",
         "invmap-tables: \"credits3.bmp\": No such file or directory (in @)\n",
         nullptr},
        // Each bound is taken, and the first value past it is refused.
        {{"--preview", "gone/p.gif", "--frames", "100000"}, Credits, 1, "", Gone, "."},
        {{"--preview=p.gif", "--frames=100001"},
         Credits,
         2,
         "",
         usage("--frames takes a whole number from 1 to 100000, not \"100001\""),
         nullptr},
        {{"--preview", "gone/p.gif", "--frames", "1"}, Credits, 1, "", Gone, "."},
        {{"--preview", "p.gif", "--frames", "0"},
         Credits,
         2,
         "",
         usage("--frames takes a whole number from 1 to 100000, not \"0\""),
         nullptr},
        {{"--preview", "p.gif", "--frames", "12x"},
         Credits,
         2,
         "",
         usage("--frames takes a whole number from 1 to 100000, not \"12x\""),
         nullptr},
        {{"--preview", "p.gif", "--frames="},
         Credits,
         2,
         "",
         usage("--frames takes a whole number from 1 to 100000, not \"\""),
         nullptr},
        {{"--preview", "gone/p.gif", "--scale", "8"}, Credits, 1, "", Gone, "."},
        {{"--preview", "p.gif", "--scale", "9"},
         Credits,
         2,
         "",
         usage("--scale takes a whole number from 1 to 8, not \"9\""),
         nullptr},
        {{"--preview", "p.gif", "--scale", "0"},
         Credits,
         2,
         "",
         usage("--scale takes a whole number from 1 to 8, not \"0\""),
         nullptr},
        {{"--preview", "gone/p.gif", "--first", "2147483647"}, Credits, 1, "", Gone, "."},
        {{"--preview", "p.gif", "--first", "2147483648"},
         Credits,
         2,
         "",
         usage("--first takes a whole number from -2147483648 to 2147483647, not \"2147483648\""),
         nullptr},
        {{"--preview", "gone/p.gif", "--first=-2147483648"}, Credits, 1, "", Gone, "."},
        {{"--preview", "p.gif", "--first=-2147483649"},
         Credits,
         2,
         "",
         usage("--first takes a whole number from -2147483648 to 2147483647, not "
               "\"-2147483649\""),
         nullptr},
        // A .png holds one frame, so any --frames is refused, the default count too.
        {{"--preview", "p.png", "--frames", "3"},
         Credits,
         2,
         "",
         usage("--frames goes with a .gif preview; a .png holds the frame --first"),
         nullptr},
        {{"--preview", "p.png", "--frames", "384"},
         Credits,
         2,
         "",
         usage("--frames goes with a .gif preview; a .png holds the frame --first"),
         nullptr},
        {{"--preview", "p.gif", "--frames", "3", "--first", "-2147483648", "--scale", "2"},
         Credits,
         0,
         "",
         "",
         "."},
        {{"--preview=p.gif", "--frames=3", "--first=7", "--scale=2"}, Credits, 0, "", "", "."},
        {{"--preview", "p.png", "--first", "24"}, Credits, 0, "", "", "."},
        {{"--preview", "gone/p.gif"}, Credits, 1, "", Gone, "."},
        {{"--preview", "p.gif"},
         NoCredits,
         1,
         "",
         "invmap-tables: \"credits3.bmp\": No such file or directory (in @)\n",
         nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments.join(QLatin1Char(' ')).toStdString());
        ScratchDir dir;
        const QString here = qPath(dir);
        QStringList arguments = k.arguments;
        for (QString& a : arguments)
            a.replace(QLatin1Char('@'), here);
        if (k.setup == Credits || k.setup == TexBlocked)
            placeCredits(dir.path());
        if (k.setup == CreditsInArt || k.setup == ArtBehindALink)
            placeCredits(dir / "art");
        if (k.setup == ArtBehindALink)
            std::filesystem::create_directory_symlink("art", dir / "link");
        if (k.setup == OwnNames) {
            std::filesystem::create_directory(dir / "art");
            writeBytes(dir / "art" / "texture.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
            writeBytes(dir / "art" / "texture.png", qPngBytes(asymmetricCredits(448, 320)));
            writeBytes(dir / "art" / "notes.txt", QByteArray("not an image"));
        }
        if (k.setup == BadCredits)
            writeBytes(dir / "credits3.bmp", QByteArray("BM"));
        if (k.setup == TexBlocked)
            std::filesystem::create_directory(dir / "tex");

        const Finished run = runTables(dir, arguments);
        EXPECT_EQ(run.exitCode, k.exitCode);
        EXPECT_TRUE(run.out.startsWith(k.out)) << run.out.toStdString();
        const std::string err =
            QString::fromStdString(k.err).replace(QLatin1Char('@'), here).toStdString();
        // Wherever the tables were written, their texture was checked first.
        EXPECT_EQ(run.err.toStdString(), (k.tablesIn ? Note : "") + err);
        for (const char* where : {".", "art"}) {
            const bool expected = k.tablesIn && std::string(k.tablesIn) == where;
            if (k.setup == TexBlocked)
                continue;
            for (const char* name : {"map", "mapodd", "tex"}) {
                const auto file = dir.path() / where / name;
                EXPECT_EQ(std::filesystem::exists(file), expected) << where << "/" << name;
                if (expected) {
                    EXPECT_EQ(readQBytes(file), expectedFiles()[name]) << where << "/" << name;
                }
            }
        }
    }
}

TEST(TablesCommand, UnwritableStandardOutputIsAFailure) {
    ScratchDir dir;
    placeCredits(dir.path());
    const std::string full =
        "invmap-tables: cannot write to standard output: No space left on device\n";
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"--version"}, QStringList{"--offsets=3"},
          QStringList{"--offsets=3", "."}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Finished run = runTables(dir, arguments, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), (arguments.size() == 2 ? Note : "") + full);
    }
}

// --offsets prints the lines that "Generate" logs, one for each frame from --first, across the
// counter's wrap too.
TEST(TablesCommand, OffsetsAreTheLinesGenerateLogs) {
    ScratchDir dir;
    placeCredits(dir.path());
    const std::int32_t first = 2147483647 - 40;
    const Finished run = runTables(dir, {QStringLiteral("--offsets=100"),
                                         QStringLiteral("--first=") + QString::number(first)});
    EXPECT_EQ(run.exitCode, 0);
    std::string expected;
    std::int32_t counter = first;
    for (int i = 0; i < 100; ++i, counter = nextFrameCounter(counter))
        expected += offsetsLine(frameOffsets(counter)) + '\n';
    EXPECT_EQ(run.out.toStdString(), expected);
    // With the tables asked for, only after they are written: a failed start-up prints none.
    std::filesystem::remove(dir / "credits3.bmp");
    const Finished failed = runTables(dir, {QStringLiteral("--offsets=3"), QStringLiteral(".")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, QByteArray());
}

// --explain prints, for each frame from --first, the line the player's inspector shows for
// that pixel, with the texture of the credits image read; across the wrap too.
TEST(TablesCommand, ExplainsAPixelFrameByFrame) {
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished run =
        runTables(dir, {QStringLiteral("--explain=42,17"), QStringLiteral("--first=2147483646"),
                        QStringLiteral("--frames=4")});
    EXPECT_EQ(run.exitCode, 0);
    TableState state;
    state.credits = bitmapOf(asymmetricCredits(448, 320));
    computeTables(state);
    const auto tables = std::make_unique<FrameTables>();
    deriveFrameTables(state.inversion, *tables);
    std::string expected;
    for (const std::int32_t counter : {2147483646, 2147483647, -2147483647 - 1, -2147483647})
        expected += "counter " + std::to_string(counter) + ": " +
                    pixelLine(pixelSource(*tables, counter, 42, 17), state.palette) + "\n";
    EXPECT_EQ(run.out.toStdString(), expected);
}

// --compare finds a frame the program exported, at its counter and zoom, says when all its
// pixels match (exit 0) and which counters show it, tells when none of the counters searched
// shows it (exit 1), and --diff draws the frame.
TEST(TablesCommand, ComparesAScreenshotWithTheFrames) {
    ScratchDir dir;
    placeCredits(dir.path());
    ASSERT_EQ(runTables(dir, {"--preview=shot.png", "--first=5000", "--scale=2"}).exitCode, 0);
    for (const QStringList& search :
         {QStringList{"--first=5000"}, QStringList{"--first=4990", "--frames=20"}}) {
        const Finished same =
            runTables(dir, QStringList{"--compare=shot.png", "--diff=d.png"} + search);
        EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
        const QList<QByteArray> lines = same.out.split('\n');
        ASSERT_EQ(lines.size(), 3) << same.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith("counter 5000 at (0, 0), zoom 2: all "))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(" of texels that code 0 not compared)"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QByteArray::fromStdString(
            "the same frame at every counter with the offsets " + offsetsLine(frameOffsets(5000)) +
            " and counter mod 8 = 0; the next is ")))
            << lines[1].toStdString();
        EXPECT_TRUE(std::filesystem::exists(dir / "d.png"));
        std::filesystem::remove(dir / "d.png");
    }

    // Counters that do not hold it: none is found.
    const Finished other = runTables(dir, {"--compare=shot.png", "--first=60", "--frames=8"});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_EQ(other.out.toStdString(),
              "no frame of the counters 60 to 67 is found in \"shot.png\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "d.png"));
    const Finished narrow = runTables(dir, {"--compare=shot.png", "--diff=credits3.png",
                                            "--first=5000", "--frames=1", "credits3.bmp"});
    EXPECT_EQ(narrow.exitCode, 0) << narrow.err.toStdString();
}

// The frame as the program draws it at (30, 20), with `changed` of its compared pixels in
// another code, row by row from frame row `fromRow`.
Picture screenshotWithChanges(std::int32_t counter, int changed, int fromRow = 20) {
    TableState state;
    state.credits = bitmapOf(asymmetricCredits(448, 320));
    computeTables(state);
    const auto tables = std::make_unique<FrameTables>();
    deriveFrameTables(state.inversion, *tables);
    const Frame frame = renderFrame(*tables, targetColours(state.palette, 0x00FF00), counter);
    Picture shot{300, 100, std::vector<Rgb32>(300 * 100, 0xFF000000)};
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = frame.at(x, y);
            shot.pixels[std::size_t(y + 20) * 300 + x + 30] =
                0xFF000000 | Rgb32{p.r} << 16 | Rgb32{p.g} << 8 | p.b;
        }
    for (int i = 0, at = 0; i < changed; ++at) {
        Rgb32& pixel =
            shot.pixels[std::size_t(20 + fromRow + at / FrameWidth) * 300 + 30 + at % FrameWidth];
        const TColor colour = tcolorFromRgb32(pixel);
        if (colourCode(colour) == 0)
            continue;
        pixel = colour == 0xFFFFFF ? 0xFF000000 : 0xFFFFFFFF;
        ++i;
    }
    return shot;
}

// A frame that differs is told with the first ten of its pixels that differ, and how many more.
TEST(TablesCommand, AComparisonListsTenPixelsAndHowManyMore) {
    ScratchDir dir;
    placeCredits(dir.path());
    for (const auto& [changed, last] :
         {std::pair{10, std::string()}, {11, "  and 1 more\n"}, {25, "  and 15 more\n"}}) {
        SCOPED_TRACE(changed);
        writeBytes(dir / "shot.bmp", bitmapBytes(screenshotWithChanges(777, changed)));
        const Finished run = runTables(dir, {"--compare=shot.bmp", "--first=777", "--frames=1"});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        const QList<QByteArray> lines = run.out.split('\n');
        ASSERT_EQ(lines.size(), 2 + 10 + (last.empty() ? 0 : 1) + 1) << run.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QByteArray::fromStdString(
            "counter 777 at (30, 20), zoom 1: " + std::to_string(changed) + " of the ")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[2].startsWith("  (")) << lines[2].toStdString();
        EXPECT_TRUE(lines[2].contains(", 20): code ")) << lines[2].toStdString();
        EXPECT_TRUE(lines[11].startsWith("  (")) << lines[11].toStdString();
        EXPECT_TRUE(run.out.endsWith(QByteArray::fromStdString(
            last.empty() ? std::string(lines[11].toStdString() + "\n") : last)));
    }
}

// A frame of which more than a quarter of the pixels differ is not passed off as a match: none
// is found, and it is named as the best candidate.
TEST(TablesCommand, AComparisonWithNoFrameNamesTheBestCandidate) {
    ScratchDir dir;
    placeCredits(dir.path());
    writeBytes(dir / "shot.bmp", bitmapBytes(screenshotWithChanges(777, 3000, 0)));
    const Finished run = runTables(dir, {"--compare=shot.bmp"});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "no frame of any counter is found in \"shot.bmp\"");
    EXPECT_TRUE(lines[1].startsWith("best candidate: counter ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(" at (30, 20), zoom 1, ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" % of pixels differ")) << lines[1].toStdString();
}

// As with cmp, trouble is 2: a screenshot that cannot be read, a credits image that cannot,
// a difference file that cannot be written, a command line the program does not take.
TEST(TablesCommand, AComparisonInTroubleExitsTwo) {
    ScratchDir dir;
    placeCredits(dir.path());
    ASSERT_EQ(runTables(dir, {"--preview=shot.png", "--first=50"}).exitCode, 0);
    writeBytes(dir / "text.png", std::string_view("not an image"));
    std::filesystem::create_directory(dir / "folder.bmp");
    std::filesystem::create_directory(dir / "empty");
    const struct {
        QStringList arguments;
        bool noted; // the credits image read, its note told
        std::string err;
    } failures[] = {
        {{"--compare=gone.png"}, true, "invmap-tables: \"gone.png\": No such file or directory\n"},
        {{"--compare=folder.bmp"}, true, "invmap-tables: \"folder.bmp\": Is a directory\n"},
        {{"--compare=text.png"}, true, "invmap-tables: \"text.png\": "},
        {{"--compare=shot.png", "--diff=shot.png", "--first=50"},
         true,
         "invmap-tables: \"shot.png\": Is the screenshot itself\n"},
        {{"--compare=shot.png", "empty"}, false, "invmap-tables: \"credits3.bmp\": "},
        {{"--compare=shot.png", "--frames=100001"}, false, "invmap-tables: --frames "},
        {{"--diff=d.png"},
         false,
         "invmap-tables: --diff goes with --compare\n"
         "Try 'invmap-tables --help' for more information.\n"},
    };
    for (const auto& k : failures) {
        SCOPED_TRACE(k.arguments.join(' ').toStdString());
        const Finished run = runTables(dir, k.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith(QByteArray::fromStdString((k.noted ? Note : "") + k.err)))
            << run.err.toStdString();
    }
}

// --palette writes the five target colours in the format of the name's ending, and nothing
// else: no credits image is read, no table written.
TEST(TablesCommand, WritesTheTargetPaletteAlone) {
    ScratchDir dir;
    for (const char* name : {"five.gpl", "five.PAL", "five.act"}) {
        const Finished run = runTables(dir, {QStringLiteral("--palette=") + QLatin1String(name)});
        EXPECT_EQ(run.exitCode, 0) << name << run.err.toStdString();
        EXPECT_EQ(readBytes(dir / name), targetPaletteBytes(paletteFormatOf(name))) << name;
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"five.PAL", "five.act", "five.gpl"}));
    const std::string Try = "Try 'invmap-tables --help' for more information.\n";
    const struct {
        QStringList arguments;
        std::string err;
    } refused[] = {
        {{"--palette=five.txt"},
         "invmap-tables: the palette file must end in .gpl, .pal or .act: \"five.txt\"\n" + Try},
        {{"--palette=p.gpl", "art"}, "invmap-tables: --palette goes alone\n" + Try},
        {{"--palette=p.gpl", "--offsets=1"}, "invmap-tables: --palette goes alone\n" + Try},
    };
    for (const auto& k : refused) {
        const Finished run = runTables(dir, k.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), k.err);
    }
}

// --new writes a credits image to draw in, alone, never over a file that is there; the tables
// of it then hold only the five codes, and nothing is noted.
TEST(TablesCommand, WritesANewCreditsImageAlone) {
    ScratchDir dir;
    Finished run = runTables(dir, {QStringLiteral("--new=credits3.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(readBytes(dir / "credits3.bmp"), templateBitmapBytes());
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"credits3.bmp"});
    writeBytes(dir / "credits3.bmp", std::string("drawn"));
    run = runTables(dir, {QStringLiteral("--new=credits3.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "invmap-tables: \"credits3.bmp\": File exists\n");
    EXPECT_EQ(readBytes(dir / "credits3.bmp"), "drawn");
    std::filesystem::create_directory(dir / "d.bmp");
    run = runTables(dir, {QStringLiteral("--new=d.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "invmap-tables: \"d.bmp\": Is a directory\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "d.bmp"));
    std::filesystem::remove(dir / "d.bmp");
    ASSERT_EQ(runTables(dir, {QStringLiteral("--new=art.png")}).exitCode, 0);
    run = runTables(dir, {QStringLiteral("art.png")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray()) << "every texel a target colour";
    for (const char byte : readBytes(dir / "tex"))
        ASSERT_TRUE(byte >= 9 && byte % 8 != 0) << "a texel that codes 0: " << int(byte);
    const std::string Try = "Try 'invmap-tables --help' for more information.\n";
    const struct {
        QStringList arguments;
        std::string err;
    } refused[] = {
        {{"--new=art.gif"},
         "invmap-tables: the credits image must end in .bmp or .png: \"art.gif\"\n" + Try},
        {{"--new=a.bmp", "art"}, "invmap-tables: --new goes alone\n" + Try},
        {{"--new=a.bmp", "--preview=p.png"}, "invmap-tables: --new goes alone\n" + Try},
        {{"--new=a.bmp", "--palette=p.gpl"}, "invmap-tables: --palette goes alone\n" + Try},
        {{"--target-colours"}, "invmap-tables: --target-colours goes with --preview\n" + Try},
    };
    for (const auto& k : refused) {
        const Finished refusal = runTables(dir, k.arguments);
        EXPECT_EQ(refusal.exitCode, 2);
        EXPECT_EQ(refusal.err.toStdString(), k.err);
    }
}

// --target-colours draws the preview as the target does: the file is the one written from the
// texture in the colours of its codes, code 0 in magenta.
TEST(TablesCommand, DrawsThePreviewInTheTargetColours) {
    ScratchDir dir;
    placeCredits(dir.path());
    ASSERT_EQ(
        runTables(dir, {"--preview=t.png", "--target-colours", "--first=24", "--scale=2"}).exitCode,
        0);
    TableState state;
    state.credits = bitmapOf(asymmetricCredits(448, 320));
    computeTables(state);
    writePreviewPng(state.inversion, targetColours(state.palette, 0xFF00FF), 24, 2, dir / "e.png");
    EXPECT_EQ(readBytes(dir / "t.png"), readBytes(dir / "e.png"));
    ASSERT_EQ(runTables(dir, {"--preview=own.png", "--first=24", "--scale=2"}).exitCode, 0);
    EXPECT_NE(readBytes(dir / "own.png"), readBytes(dir / "t.png"));
}

// Alone, the offsets need no credits image and leave the folder as it was: in an empty folder
// that nobody may write to, the lines are the same and the folder stays empty.
TEST(TablesCommand, OffsetsAloneReadAndWriteNothing) {
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished withTables = runTables(
        dir, {QStringLiteral("--offsets=50"), QStringLiteral("--first=-20"), QStringLiteral(".")});
    ASSERT_EQ(withTables.exitCode, 0);
    ScratchDir empty;
    std::filesystem::permissions(empty.path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
    const Finished alone =
        runTables(empty, {QStringLiteral("--offsets=50"), QStringLiteral("--first=-20")});
    std::filesystem::permissions(empty.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_EQ(alone.err, QByteArray());
    EXPECT_EQ(alone.out, withTables.out);
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

// Without --frames a GIF is the seamless loop from --first's counter, not from 0's.
TEST(TablesCommand, DefaultGifLengthIsTheLoopFromTheFirstCounter) {
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished run =
        runTables(dir, {QStringLiteral("--preview=p.gif"), QStringLiteral("--first=7")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(seamlessLoopFrames(7), 240);
    EXPECT_EQ(decodeGif(dir / "p.gif").frames.size(), 240u);
}

// An ending in capitals is the same ending: Frame.PNG is a PNG, Loop.Gif a GIF, byte for byte
// what the lower-case names hold.
TEST(TablesCommand, PreviewEndingsInAnyCase) {
    ScratchDir dir;
    placeCredits(dir.path());
    for (const char* name : {"Frame.PNG", "frame.png", "Loop.Gif", "loop.gif"})
        EXPECT_EQ(runTables(dir, {QStringLiteral("--preview=%1").arg(QLatin1String(name)),
                                  QStringLiteral("--first=7")})
                      .exitCode,
                  0)
            << name;
    EXPECT_EQ(readQBytes(dir / "Frame.PNG"), readQBytes(dir / "frame.png"));
    EXPECT_EQ(readQBytes(dir / "Loop.Gif"), readQBytes(dir / "loop.gif"));
    EXPECT_EQ(decodeGif(dir / "Loop.Gif").frames.size(), 240u);
    EXPECT_FALSE(std::filesystem::exists(dir / "Frame.PNG.gif"));
}

// A preview whose name a folder holds cannot take it: exit 1, the folder as it was, and no
// temporary name left, in both ways.
TEST(TablesCommand, PreviewNameHeldByAFolderFails) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed file" : "temporary name");
        ScratchDir dir;
        placeCredits(dir.path());
        std::filesystem::create_directory(dir / "p.gif");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!unnamed)
            environment.insert(QStringLiteral("INVMAP_NO_UNNAMED_FILES"), QStringLiteral("1"));
        const Finished run = runProgram(
            dir, QStringLiteral(INVMAP_TABLES_BINARY),
            {QStringLiteral("--preview=p.gif"), QStringLiteral("--frames=2")}, {}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), Note + "invmap-tables: \"p.gif\": Is a directory\n");
        EXPECT_TRUE(std::filesystem::is_empty(dir / "p.gif"));
        EXPECT_EQ(namesIn(dir.path()),
                  (std::vector<std::string>{"credits3.bmp", "map", "mapodd", "p.gif", "tex"}));
    }
}

// Where the folder's file system or the kernel refuses unnamed files, the preview is written
// under a temporary name all the same; any other refusal is a failure.
TEST(TablesCommand, NoUnnamedFilesFallsBackToATemporaryName) {
    const struct {
        const char* error;
        int exitCode;
        const char* err;
    } cases[] = {
        {"EOPNOTSUPP", 0, ""},
        {"EISDIR", 0, ""},
        {"EACCES", 1, "invmap-tables: \"p.gif\": Permission denied\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.error);
        ScratchDir dir;
        placeCredits(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral(REFUSE_UNNAMED_FILES_LIBRARY));
        environment.insert(QStringLiteral("INVMAP_UNNAMED_FILE_ERROR"), QLatin1String(k.error));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        const Finished run = runProgram(
            dir, QStringLiteral(INVMAP_TABLES_BINARY),
            {QStringLiteral("--preview=p.gif"), QStringLiteral("--frames=2")}, {}, environment);
        EXPECT_EQ(run.exitCode, k.exitCode);
        EXPECT_EQ(run.err.toStdString(), Note + k.err);
        if (k.exitCode == 0) {
            EXPECT_EQ(decodeGif(dir / "p.gif").frames.size(), 2u);
        }
        std::vector<std::string> expected{"credits3.bmp", "map", "mapodd", "tex"};
        if (k.exitCode == 0)
            expected.insert(expected.begin() + 3, "p.gif");
        EXPECT_EQ(namesIn(dir.path()), expected);
    }
}

// Nothing waits for a FIFO's reader, and nothing is written over the credits image, however a
// table file or the preview leads to it.
TEST(TablesCommand, NeitherWaitsNorWritesOverTheCreditsImage) {
    const struct {
        const char* name;
        std::function<void(const ScratchDir&)> setup;
        QStringList arguments;
        std::string err;
    } cases[] = {
        {"map a FIFO",
         [](const ScratchDir& d) { ::mkfifo((d / "map").c_str(), 0644); },
         {},
         "invmap-tables: \"map\": No such device or address\n"},
        {"tex a FIFO",
         [](const ScratchDir& d) { ::mkfifo((d / "tex").c_str(), 0644); },
         {},
         "invmap-tables: \"tex\": No such device or address\n"},
        {"map a link to the credits image",
         [](const ScratchDir& d) { std::filesystem::create_symlink("credits3.bmp", d / "map"); },
         {},
         "invmap-tables: \"map\": Is the credits image itself\n"},
        {"tex a hard link to the credits image",
         [](const ScratchDir& d) {
             std::filesystem::create_hard_link(d / "credits3.bmp", d / "tex");
         },
         {},
         "invmap-tables: \"tex\": Is the credits image itself\n"},
        {"the preview a link to the credits image",
         [](const ScratchDir& d) { std::filesystem::create_symlink("credits3.bmp", d / "p.png"); },
         {QStringLiteral("--preview=p.png")},
         Note + "invmap-tables: \"p.png\": Is the credits image itself\n"},
        {"the preview a hard link to the credits image",
         [](const ScratchDir& d) {
             std::filesystem::create_hard_link(d / "credits3.bmp", d / "p.gif");
         },
         {QStringLiteral("--preview=p.gif"), QStringLiteral("--frames=2")},
         Note + "invmap-tables: \"p.gif\": Is the credits image itself\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir dir;
        placeCredits(dir.path());
        const QByteArray credits = readQBytes(dir / "credits3.bmp");
        k.setup(dir);
        QElapsedTimer took;
        took.start();
        const Finished run = runTables(dir, k.arguments);
        EXPECT_LT(took.elapsed(), 15000) << "waited";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), k.err);
        EXPECT_EQ(readQBytes(dir / "credits3.bmp"), credits);
    }
}

// In a chroot or a container without /proc an unnamed file cannot take its name: the preview
// is written under a temporary name instead.
TEST(TablesCommand, WithoutProcThePreviewIsStillWritten) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "hiding /proc needs a mount namespace of one's own";
    ScratchDir dir;
    placeCredits(dir.path());
    const auto withoutProc = [&dir](const QString& arguments) {
        return runProgram(dir, QStringLiteral("unshare"),
                          {QStringLiteral("--mount"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs none /proc && exec \"$0\" ") + arguments,
                           QStringLiteral(INVMAP_TABLES_BINARY)});
    };
    // A sanitizer's runtime cannot run a program at all without /proc.
    if (const Finished probe = withoutProc(QStringLiteral("--version")); probe.exitCode != 0)
        GTEST_SKIP() << "no program of this build runs without /proc here: "
                     << probe.err.toStdString();
    const Finished run = withoutProc(QStringLiteral("--preview=p.gif --frames=3"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), Note);
    EXPECT_EQ(decodeGif(dir / "p.gif").frames.size(), 3u);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"credits3.bmp", "map", "mapodd", "p.gif", "tex"}));
}

// The same where no mount namespace can be had (a user who is not root, a container without
// privileges): /proc is hidden from the program alone, by the preloaded library.
TEST(TablesCommand, WithoutProcSeenByTheProgramThePreviewIsStillWritten) {
    ScratchDir dir;
    placeCredits(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REFUSE_UNNAMED_FILES_LIBRARY));
    environment.insert(QStringLiteral("INVMAP_HIDE_PROC"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    const Finished run = runProgram(
        dir, QStringLiteral(INVMAP_TABLES_BINARY),
        {QStringLiteral("--preview=p.gif"), QStringLiteral("--frames=3")}, {}, environment);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), Note);
    EXPECT_EQ(decodeGif(dir / "p.gif").frames.size(), 3u);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"credits3.bmp", "map", "mapodd", "p.gif", "tex"}));
}

// One rule for --help and --version: the first problem on the command line wins, and an
// unambiguous abbreviation is the option.
TEST(TablesCommand, TheFirstProblemWinsAndAbbreviationsWork) {
    const std::string Try = "Try 'invmap-tables --help' for more information.\n";
    const struct {
        QStringList arguments;
        int exitCode;
        const char* out;
        std::string err;
    } cases[] = {
        {{"--frames=abc", "--help"},
         2,
         "",
         "invmap-tables: --frames takes a whole number from 1 to 100000, not \"abc\"\n" + Try},
        {{"--bogus", "--help"}, 2, "", "invmap-tables: unrecognized option '--bogus'\n" + Try},
        {{"--help", "--bogus"}, 0, "Usage: ", ""},
        {{"--he"}, 0, "Usage: ", ""},
        {{"--vers"}, 0, "invmap-tables (invmap) ", ""},
        {{"--f=2"},
         2,
         "",
         "invmap-tables: option '--f=2' is ambiguous; possibilities: '--frames' '--first'\n" + Try},
        {{"--help=x"}, 2, "", "invmap-tables: option '--help' doesn't allow an argument\n" + Try},
        {{"-x"}, 2, "", "invmap-tables: invalid option -- 'x'\n" + Try},
        {{"--bogus=1"}, 2, "", "invmap-tables: unrecognized option '--bogus=1'\n" + Try},
    };
    ScratchDir dir;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments.join(QLatin1Char(' ')).toStdString());
        const Finished run = runTables(dir, k.arguments);
        EXPECT_EQ(run.exitCode, k.exitCode);
        EXPECT_TRUE(run.out.startsWith(k.out)) << run.out.toStdString();
        EXPECT_EQ(run.err.toStdString(), k.err);
    }
}

// Under a file-size limit the write that crosses it fails like any other write.
TEST(TablesCommand, FileSizeLimitIsReportedNotFatal) {
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished run =
        runProgram(dir, QStringLiteral("prlimit"),
                   {QStringLiteral("--fsize=20000:"), QStringLiteral(INVMAP_TABLES_BINARY)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "invmap-tables: \"map\": File too large\n");
    EXPECT_EQ(readQBytes(dir / "map"), expectedFiles()["map"].left(20000));
    EXPECT_FALSE(std::filesystem::exists(dir / "mapodd"));
}

#if !defined(__SANITIZE_ADDRESS__) // a sanitizer's runtime reserves more than any such limit
// Under an address-space limit the GIF's coders that find no memory leave their frames to the
// others, down to the writer alone: the file is the one written without the limit, on any
// number of cores.
TEST(TablesCommand, APreviewUnderAnAddressSpaceLimitIsWrittenWhole) {
    ScratchDir dir;
    placeCredits(dir.path());
    const QStringList preview = {QStringLiteral("--scale=8"), QStringLiteral("--frames=16")};
    ASSERT_EQ(runTables(dir, QStringList{QStringLiteral("--preview=free.gif")} + preview).exitCode,
              0);
    for (const char* limit : {"40000000", "20000000", "16000000"}) {
        SCOPED_TRACE(limit);
        const Finished run = runProgram(dir, QStringLiteral("prlimit"),
                                        QStringList{QStringLiteral("--as=") + QLatin1String(limit),
                                                    QStringLiteral(INVMAP_TABLES_BINARY),
                                                    QStringLiteral("--preview=big.gif")} +
                                            preview);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(readQBytes(dir / "big.gif"), readQBytes(dir / "free.gif"));
        std::filesystem::remove(dir / "big.gif");
    }
}
#endif

// A close that fails is a failure like any other: reported, and the sequence stops there.
TEST(TablesCommand, FailedCloseIsReported) {
    const struct {
        const char* file;
        bool texWritten;
    } cases[] = {{"map", false}, {"mapodd", false}, {"tex", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        ScratchDir dir;
        placeCredits(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_CLOSE_LIBRARY));
        environment.insert(QStringLiteral("INVMAP_FAIL_CLOSE"), QLatin1String(k.file));
        // A sanitizer's runtime would otherwise insist on coming before the preloaded library.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        const Finished run =
            runProgram(dir, QStringLiteral(INVMAP_TABLES_BINARY), {}, {}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(),
                  "invmap-tables: \"" + std::string(k.file) + "\": Input/output error\n");
        EXPECT_EQ(readQBytes(dir / k.file), expectedFiles()[k.file]) << "every byte was written";
        EXPECT_EQ(std::filesystem::exists(dir / "tex"), k.texWritten);
    }
}

// A preview whose close fails after it has taken its name is removed again.
TEST(TablesCommand, FailedCloseOfANamedPreviewRemovesIt) {
    for (const char* name : {"p.gif", "p.png"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        placeCredits(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_CLOSE_LIBRARY));
        environment.insert(QStringLiteral("INVMAP_FAIL_CLOSE"), QLatin1String(name));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        const Finished run =
            runProgram(dir, QStringLiteral(INVMAP_TABLES_BINARY),
                       {QStringLiteral("--preview=") + QLatin1String(name)}, {}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(),
                  Note + "invmap-tables: \"" + std::string(name) + "\": Input/output error\n");
        EXPECT_EQ(namesIn(dir.path()),
                  (std::vector<std::string>{"credits3.bmp", "map", "mapodd", "tex"}));
    }
}

// However a run is cut off, each file holds a prefix of its bytes and nothing else appears.
TEST(TablesCommand, KilledRunsLeaveOnlyPrefixes) {
    ScratchDir dir;
    placeCredits(dir.path());
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int run = 0; run < 60; ++run) {
        QProcess process;
        process.setWorkingDirectory(qPath(dir));
        process.start(QStringLiteral(INVMAP_TABLES_BINARY), {});
        ASSERT_TRUE(process.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(delay(random)));
        process.kill();
        process.waitForFinished();
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(name == "credits3.bmp" || name == "map" || name == "mapodd" ||
                        name == "tex")
                << "stray file " << name;
            if (name != "credits3.bmp") {
                const QByteArray bytes = readQBytes(entry.path());
                ASSERT_TRUE(expectedFiles()[name.c_str()].startsWith(bytes))
                    << name << " is not a prefix of its bytes after run " << run;
            }
        }
    }
}

namespace {

// Waits until `ready` holds, up to ten seconds.
bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000; ++i) {
        if (ready())
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool hasTemporaryFile(const std::filesystem::path& folder) {
    for (const std::string& name : namesIn(folder))
        if (name.ends_with(".part"))
            return true;
    return false;
}

// An export that shows its progress line, after a second, long before it ends: 100000 frames at
// scale 8, 64 times the work of the same frames at 1:1, which a fast machine does in a second.
const std::vector<std::string> LongExport{"--preview=o.gif", "--frames=100000", "--scale=8"};

// What invmap-tables shows on a terminal: its standard error on a pseudo-terminal, read until
// it ends. Once `stopAt` appears, `atStop` is done to the running program (by default it is
// terminated), and what it shows as it ends is read on.
struct TerminalRun {
    std::string shown;
    int status = -1;
    std::chrono::steady_clock::duration firstShown{}; // from the start to the first output
};

// What a test does to the program once its line shows; `hangUp` closes the terminal, after
// which nothing more is read.
using AtStop = std::function<void(pid_t child, const std::function<void()>& hangUp)>;

AtStop endWith(int signal) {
    return [signal](pid_t child, const std::function<void()>&) { ::kill(child, signal); };
}

TerminalRun runOnTerminal(const ScratchDir& dir, std::vector<std::string> arguments,
                          const std::string& stopAt = {}, const AtStop& atStop = endWith(SIGTERM)) {
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return {};
    arguments.insert(arguments.begin(), INVMAP_TABLES_BINARY);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int none = ::open("/dev/null", O_RDWR);
        if (::chdir(dir.path().c_str()) != 0 || ::dup2(none, 0) < 0 || ::dup2(none, 1) < 0 ||
            ::dup2(slave, 2) < 0)
            ::_exit(126);
        ::close(master); // the terminal's other side is the test's alone: it can hang up
        if (slave > 2)
            ::close(slave);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(slave);
    TerminalRun run;
    bool stopped = false, reading = true;
    // Only against a program that hangs: every run here ends or is stopped within seconds, some
    // tens of seconds in a slow build, and ctest's own limit would come later.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (reading) {
        pollfd ready{master, POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            break; // and ended below
        }
        // A signal to the tests' process (another child of it ending) interrupts a wait.
        const int polled = ::poll(&ready, 1, 100);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            break;
        char buffer[4096];
        const ssize_t n =
            (ready.revents & (POLLIN | POLLHUP)) ? ::read(master, buffer, sizeof buffer) : 0;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && (ready.revents & POLLHUP)))
            break; // the terminal's other side is closed: the program has ended
        if (run.shown.empty() && n > 0)
            run.firstShown = std::chrono::steady_clock::now() - started;
        run.shown.append(buffer, static_cast<std::size_t>(n));
        if (!stopped && !stopAt.empty() && run.shown.find(stopAt) != std::string::npos) {
            stopped = true;
            atStop(child, [&] {
                ::close(master);
                master = -1;
                reading = false;
            });
        }
    }
    if (master >= 0)
        ::close(master);
    while (::waitpid(child, &run.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "did not end within 150 s: " << run.shown;
            ::kill(child, SIGKILL);
            deadline = std::chrono::steady_clock::time_point::max();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return run;
}

} // namespace

// A long export cut off by a signal leaves exactly the files that were there before it, an
// older preview as it was: as an unnamed file nothing else is there to remove, not even after
// SIGKILL; under a temporary name, every signal whose default action ends the program removes
// it.
TEST(TablesCommand, SignalsMidExportLeaveNothingBehind) {
    const struct {
        const char* name;
        int signal;
    } endings[] = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT}, {"SIGPIPE", SIGPIPE},
        {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM},     {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2},
        {"SIGPROF", SIGPROF}, {"SIGVTALRM", SIGVTALRM}, {"SIGXCPU", SIGXCPU}, {"SIGKILL", SIGKILL},
    };
    for (const auto& k : endings)
        for (const bool unnamed : {true, false})
            for (const bool older : {true, false}) {
                if (k.signal == SIGKILL && !unnamed)
                    continue; // no program can clean up after SIGKILL
                SCOPED_TRACE(std::string(k.name) + (unnamed ? ", unnamed" : ", temporary name") +
                             (older ? ", older preview" : ""));
                ScratchDir dir;
                placeCredits(dir.path());
                if (older)
                    writeBytes(dir / "o.gif", QByteArray("older"));
                QProcess process;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                if (!unnamed)
                    environment.insert(QStringLiteral("INVMAP_NO_UNNAMED_FILES"),
                                       QStringLiteral("1"));
                process.setProcessEnvironment(environment);
                process.setWorkingDirectory(qPath(dir));
                process.start(QStringLiteral(INVMAP_TABLES_BINARY),
                              {QStringLiteral("--preview=o.gif"), QStringLiteral("--frames=100000"),
                               QStringLiteral("--scale=8")});
                ASSERT_TRUE(process.waitForStarted());
                // Mid-export: the tables are written and the preview is under way.
                ASSERT_TRUE(waitFor([&] {
                    return std::filesystem::exists(dir / "tex") &&
                           std::filesystem::file_size(dir / "tex") == 128 * 256 &&
                           (unnamed || hasTemporaryFile(dir.path()));
                }));
                QThread::msleep(100);
                ASSERT_EQ(process.state(), QProcess::Running);
                ASSERT_GT(process.processId(), 0);
                ::kill(static_cast<pid_t>(process.processId()), k.signal);
                ASSERT_TRUE(process.waitForFinished(10000));
                EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
                std::vector<std::string> expected{"credits3.bmp", "map", "mapodd", "tex"};
                if (older)
                    expected.insert(expected.begin() + 3, "o.gif");
                EXPECT_EQ(namesIn(dir.path()), expected);
                if (older) {
                    EXPECT_EQ(readQBytes(dir / "o.gif"), QByteArray("older"));
                }
            }
}

// A signal that ends an export on a terminal clears its progress line first.
TEST(TablesCommand, ProgressLineIsClearedBySignals) {
    ScratchDir dir;
    placeCredits(dir.path());
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const TerminalRun run = runOnTerminal(dir, LongExport, " of 100000", endWith(signal));
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == signal);
        const std::size_t line = run.shown.rfind("\rinvmap-tables: frame ");
        ASSERT_NE(line, std::string::npos) << run.shown;
        const std::size_t lineEnd = run.shown.find('\r', line + 1);
        ASSERT_NE(lineEnd, std::string::npos) << run.shown;
        EXPECT_EQ(run.shown.substr(lineEnd), '\r' + std::string(lineEnd - line - 1, ' ') + '\r');
    }
}

// On a terminal a long export shows one line of progress, updated in place and cleared at the
// end; a short one shows nothing, and off a terminal nothing is shown at all.
TEST(TablesCommand, ProgressOnATerminalOnly) {
    ScratchDir dir;
    placeTargetCredits(dir.path()); // no note: the terminal shows the progress line alone
    const TerminalRun longRun = runOnTerminal(dir, LongExport, " of 100000");
    EXPECT_NE(longRun.shown.find("\rinvmap-tables: frame "), std::string::npos) << longRun.shown;
    EXPECT_EQ(longRun.shown.find('\n'), std::string::npos) << "updated in place";
    // Not before the export has run for a second.
    EXPECT_GE(longRun.firstShown, std::chrono::milliseconds(1000));
    // "frame DONE of TOTAL", the frames done rising.
    int last = 0;
    for (std::size_t at = longRun.shown.find("\rinvmap-tables: frame "); at != std::string::npos;
         at = longRun.shown.find("\rinvmap-tables: frame ", at + 1)) {
        int done = 0, total = 0;
        ASSERT_EQ(std::sscanf(longRun.shown.c_str() + at, "\rinvmap-tables: frame %d of %d", &done,
                              &total),
                  2);
        EXPECT_EQ(total, 100000);
        EXPECT_GT(done, last);
        EXPECT_LT(done, total);
        last = done;
    }

    const TerminalRun shortRun = runOnTerminal(dir, {"--preview=o.gif", "--frames=2"});
    EXPECT_EQ(shortRun.shown, "");
    EXPECT_TRUE(WIFEXITED(shortRun.status) && WEXITSTATUS(shortRun.status) == 0);

    // Cut short by a file-size limit once the line shows: the line is cleared before the error.
    // The limit is set on the running export, once the line shows, however fast the machine
    // codes: 1 MiB, which the preview has passed or soon will, and which leaves room for the
    // counts a coverage build writes at the end, each file under 200 kB.
    const std::string error = "invmap-tables: \"o.gif\": File too large\r\n";
    const TerminalRun failed =
        runOnTerminal(dir, LongExport, " of 100000", [](pid_t child, const std::function<void()>&) {
            const rlimit limit{1 << 20, 1 << 20};
            EXPECT_EQ(::prlimit(child, RLIMIT_FSIZE, &limit, nullptr), 0) << std::strerror(errno);
        });
    EXPECT_TRUE(WIFEXITED(failed.status) && WEXITSTATUS(failed.status) == 1);
    ASSERT_TRUE(failed.shown.ends_with(error)) << failed.shown;
    const std::string before = failed.shown.substr(0, failed.shown.size() - error.size());
    const std::size_t line = before.rfind("\rinvmap-tables: frame ");
    ASSERT_NE(line, std::string::npos) << failed.shown;
    const std::size_t lineEnd = before.find('\r', line + 1);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(before.substr(lineEnd), '\r' + std::string(lineEnd - line - 1, ' ') + '\r')
        << "the last line shown, cleared";

    QProcess piped;
    piped.setWorkingDirectory(qPath(dir));
    piped.start(QStringLiteral(INVMAP_TABLES_BINARY),
                {QStringLiteral("--preview=o.gif"), QStringLiteral("--frames=100000"),
                 QStringLiteral("--scale=8")});
    ASSERT_TRUE(piped.waitForStarted());
    // Longer than the terminal waited for its first line.
    QThread::msleep(static_cast<unsigned long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(longRun.firstShown).count() + 500));
    piped.kill();
    piped.waitForFinished();
    EXPECT_EQ(piped.readAllStandardError(), QByteArray());
}

// A signal that ends the export after its terminal is gone (a closed terminal window, a dropped
// ssh session): clearing the line fails outright (EIO), and the program still ends at once, by
// that signal, leaving nothing behind.
TEST(TablesCommand, ASignalAfterTheTerminalIsGoneStillEndsTheExport) {
    ScratchDir dir;
    placeTargetCredits(dir.path());
    setEnvironment("INVMAP_NO_UNNAMED_FILES", "1"); // a temporary name for the signal to remove
    const TerminalRun run = runOnTerminal(dir, LongExport, " of 100000",
                                          [](pid_t child, const std::function<void()>& hangUp) {
                                              hangUp();
                                              ::kill(child, SIGTERM);
                                          });
    setEnvironment("INVMAP_NO_UNNAMED_FILES", nullptr);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGTERM) << run.status;
    EXPECT_FALSE(hasTemporaryFile(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / "o.gif"));
}

// Like any command-line tool, invmap-tables ends when the pipe it prints into is closed
// (`invmap-tables --offsets=100000 | head -1`): by SIGPIPE, without a word, as the shell
// expects; where it was started ignoring SIGPIPE, the failed write is told once and it exits 1.
TEST(TablesCommand, EndsQuietlyWhenItsOutputPipeIsClosed) {
    ScratchDir dir;
    placeCredits(dir.path());
    const struct {
        std::vector<std::string> arguments;
        bool ignorePipeSignal;
        std::string err;
    } cases[] = {
        {{"--offsets=100000"}, false, ""},
        {{"--offsets=100000", "."}, false, Note},
        {{"--explain=3,4", "--frames=100000"}, false, Note},
        {{"--offsets=100000"},
         true,
         "invmap-tables: cannot write to standard output: Broken pipe\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments.front() + (k.ignorePipeSignal ? ", SIGPIPE ignored" : ""));
        std::vector<std::string> arguments = k.arguments;
        arguments.insert(arguments.begin(), INVMAP_TABLES_BINARY);
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const std::filesystem::path errors = dir / "err.txt";
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            std::signal(SIGPIPE, k.ignorePipeSignal ? SIG_IGN : SIG_DFL);
            if (::chdir(dir.path().c_str()) != 0 || err < 0 || ::dup2(out[1], 1) < 0 ||
                ::dup2(err, 2) < 0)
                ::_exit(126);
            ::close(out[0]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        std::string first; // the first line, as head -1 reads it, then the pipe closed
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            first += c;
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(first.empty());
        if (k.ignorePipeSignal)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        EXPECT_EQ(readBytes(errors), k.err);
    }
}

// The difference file is a PNG: any other ending is refused before anything is read or written.
TEST(TablesCommand, TheDifferenceFileMustEndInPng) {
    ScratchDir dir;
    placeCredits(dir.path());
    for (const char* name : {"d.gif", "d.bmp", "d", "d.png.txt", ".png"}) {
        SCOPED_TRACE(name);
        const Finished run =
            runTables(dir, {"--compare=shot.png", QStringLiteral("--diff=") + QLatin1String(name)});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(),
                  "invmap-tables: the difference file must end in .png: \"" + std::string(name) +
                      "\"\nTry 'invmap-tables --help' for more information.\n");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"credits3.bmp"});
    }
    ASSERT_EQ(runTables(dir, {"--preview=shot.png", "--first=5"}).exitCode, 0);
    EXPECT_EQ(runTables(dir, {"--compare=shot.png", "--diff=D.PNG"}).exitCode, 0)
        << "an ending in capitals";
    EXPECT_TRUE(std::filesystem::exists(dir / "D.PNG"));
}

// Texts follow the locale's character set: "×" where it is UTF-8, "x" where it is not, and
// where the locale named is not installed, which leaves the C library's own.
TEST(TablesCommand, TimesSignFollowsTheLocale) {
    ScratchDir dir;
    QByteArray large = qBitmapBytes(asymmetricCredits());
    for (const int field : {18, 22}) // width and height: 10000
        for (int i = 0; i < 4; ++i)
            large[field + i] = static_cast<char>((10000 >> (8 * i)) & 0xFF);
    writeBytes(dir / "credits3.bmp", large);
    const struct {
        const char* locale;
        const char* text;
    } cases[] = {{"C", "10000 x 10000"},
                 {"C.UTF-8", "10000 \u00D7 10000"},
                 {"xx_XX.UTF-8", "10000 x 10000"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.locale);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QLatin1String(k.locale));
        const Finished run =
            runProgram(dir, QStringLiteral(INVMAP_TABLES_BINARY), {}, {}, environment);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(),
                  "invmap-tables: \"credits3.bmp\": Bitmap image is too large (" +
                      std::string(k.text) + ") (in " + dir.path().string() + ")\n");
    }
}

// --version names the program, its package and version, the copyright and the licence.
TEST(TablesCommand, VersionHasCopyrightAndLicence) {
    ScratchDir dir;
    const Finished run = runTables(dir, {QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("invmap-tables (invmap) 1.")));
    EXPECT_EQ(lines[1], QStringLiteral("Copyright 2026 the invmap developers"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("License: MIT"))) << lines[2].toStdString();
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[3], QStringLiteral("There is NO WARRANTY, to the extent permitted by law."));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[5], QStringLiteral("Written by the invmap developers."));
}

// A hang-up the program was told to ignore (nohup) stays ignored while a temporary name is
// guarded, and the export goes on.
TEST(TablesCommand, IgnoredHangUpStaysIgnored) {
    ScratchDir dir;
    placeCredits(dir.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("INVMAP_NO_UNNAMED_FILES"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(qPath(dir));
    process.start(QStringLiteral("nohup"),
                  {QStringLiteral(INVMAP_TABLES_BINARY), QStringLiteral("--preview=o.gif"),
                   QStringLiteral("--frames=100000"), QStringLiteral("--scale=8")});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return hasTemporaryFile(dir.path()); }));
    const auto pid = static_cast<pid_t>(process.processId());
    ASSERT_GT(pid, 0); // never 0, which would signal the tests' own process group
    ::kill(pid, SIGHUP);
    EXPECT_FALSE(process.waitForFinished(300)) << "a hang-up ended the export";
    if (process.state() == QProcess::Running)
        ::kill(pid, SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_FALSE(hasTemporaryFile(dir.path()));
}

// GNU's convention for a command's own texts: no line wider than 79 columns, so that a terminal
// of 80 never wraps one.
TEST(TablesCommand, HelpAndVersionLinesFitSeventyNineColumns) {
    ScratchDir dir;
    for (const QString& program :
         {QStringLiteral(INVMAP_TABLES_BINARY), QStringLiteral(INVMAP_BINARY)})
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            const Finished run = runProgram(dir, program, {option});
            EXPECT_EQ(run.exitCode, 0);
            const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
            EXPECT_GT(lines.size(), 3);
            for (const QString& line : lines)
                EXPECT_LE(line.size(), 79) << program.toStdString() << ' ' << option.toStdString()
                                           << ": " << line.toStdString();
        }
}
