/*
 * Constructs the real window over a scratch working directory and checks what its start-up
 * sequence leaves behind: the generator state, Image2's picture, the files map, mapodd and tex,
 * and the box that reports a failure. The directory must be prepared before the window is
 * constructed, since the sequence runs inside the constructor. A box opened there holds the
 * constructor until it is closed, so the tests that expect one create their MessageBoxAnswerer
 * first. The failure tests lean on the order of the sequence: the image is read, the inversion
 * table computed, then the files written, map first.
 */
#include "failing_close.h"
#include "filesize_limit.h"
#include "window_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace testing_support;

namespace {

// Must run before the window is constructed: start-up looks for this fixed name in the working
// directory, which the live ScratchWorkingDir has made its own.
void placeCredits(const ScratchWorkingDir& dir, const QByteArray& bytes) {
    writeBytes(dir / "credits3.bmp", bytes);
}

} // namespace

TEST(StartupWindow, RunsTheWholeSequenceBeforeTheWindowIsShown) {
    ScratchWorkingDir dir;
    placeCredits(dir, qBitmapBytes(asymmetricCredits(448, 320)));
    MessageBoxAnswerer answerer;
    Started run;
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_FALSE(run.form.isVisible());
    EXPECT_EQ(run.form.Image2->picture().size(), QSize(448, 320));
    // Image coordinates are x then y, so this is the ninth pixel of the top row, the sample point
    // of palette[0][1]. The value is ARGB: red FF, green and blue AA.
    EXPECT_EQ(run.form.Image2->picture().toImage().pixel(8, 0), 0xFFFFAAAAu)
        << "the picture shows the credits' pixels";
    EXPECT_EQ(run.state->tables.codes[0][0], 1);
    // Start-up draws no frame, so the first press of Button1 still gets frame 0.
    EXPECT_EQ(run.state->frameCounter, 0);
    // The sizes are exact, so a short or overlong write shows: 32256 bytes for map, 16128 for
    // mapodd and 32768 for tex.
    EXPECT_EQ(readQBytes(dir / "map").size(), 144 * 224);
    EXPECT_EQ(readQBytes(dir / "mapodd").size(), 144 * 112);
    EXPECT_EQ(readQBytes(dir / "tex").size(), 128 * 256);
}

// Image2 shows the very pixels the palette was sampled from, whichever way the reader keeps them.
TEST(StartupWindow, PaletteAndImage2ShowTheSamePixels) {
    const Picture credits = asymmetricCredits(448, 320);
    const struct {
        const char* name;
        // An empty layout means the plain 24-bit file. The indexed one holds the same colours in a
        // table of eight, so both passes must end in the same palette and picture.
        BmpLayout layout;
    } kinds[] = {{"24-bit", {}},
                 {"indexed", {.bitCount = 8, .table = coloursOf(credits), .coloursUsed = 8}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        writeBytes(dir / "credits3.bmp", bmpOf(credits, k.layout));
        Started run;
        const QImage shown = run.form.Image2->picture().toImage();
        for (int i = 0; i < TextureSize; ++i)
            for (int j = 0; j < TextureSize; ++j) {
                // The first palette index is the row, the second the column, with sample points
                // eight pixels apart: palette[2][3] belongs to x = 24, y = 16. Swapping them would
                // go unnoticed on a symmetric picture.
                const TColor c = run.state->tables.palette[i][j];
                // TColor keeps red in its low byte and QRgb keeps blue there, so the colour is
                // rebuilt channel by channel. qRgb also sets alpha to 255, which makes the
                // comparison demand an opaque pixel.
                EXPECT_EQ(shown.pixel(8 * j, 8 * i), qRgb(redOf(c), greenOf(c), blueOf(c)));
            }
        EXPECT_EQ(shown.pixel(447, 319), CreditsBackground);
    }
}

// A failed start-up is reported once, in a stop box with the error's text, and the window
// still opens over whatever the sequence had reached.
TEST(StartupWindow, FailuresAreReportedAndTheWindowStillOpens) {
    const struct {
        const char* name;
        QByteArray credits;  // empty: no credits file at all
        const char* blocked; // a directory takes this file's name
        const char* text;
        // How far the sequence got. A bad image stops it before anything is shown or computed; a
        // fault on map comes after both.
        bool imageShown, tablesComputed;
    } cases[] = {
        {"missing image",
         {},
         nullptr,
         "\"credits3.bmp\": No such file or directory (in @)",
         false,
         false},
        {"invalid image", "not a bitmap", nullptr,
         "\"credits3.bmp\": Bitmap image is not valid: it does not start with the bitmap signature "
         "\"BM\" (in @)",
         false, false},
        {"map not creatable", qBitmapBytes(asymmetricCredits()), "map", "\"map\": Is a directory",
         true, true},
        {"map fails to close", qBitmapBytes(asymmetricCredits()), nullptr,
         "\"map\": Input/output error", true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        if (!k.credits.isEmpty())
            placeCredits(dir, k.credits);
        // A directory already holding the name makes opening the file for writing fail, whatever
        // the user's permissions are.
        if (k.blocked)
            std::filesystem::create_directory(dir / k.blocked);
        // Has to exist before the window: the box runs its own event loop inside the constructor,
        // and only this timer presses OK there. Without it the test would hang.
        MessageBoxAnswerer answerer;
        // Optional, so that just one case installs the fault and it can be removed before the
        // checks. The case is picked by its name in the table, so the two strings must stay equal.
        std::optional<FailingClose> closing;
        if (std::string(k.name) == "map fails to close")
            closing.emplace(0);
        Started run;
        closing.reset();

        ASSERT_EQ(answerer.seen().size(), 1u);
        const SeenBox& box = answerer.seen().front();
        QString expected = QString::fromUtf8(k.text);
        // The scratch path is known only at run time, so the table writes @ in its place.
        expected.replace(QLatin1Char('@'), qPath(dir.scratch));
        EXPECT_EQ(box.text, expected);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_EQ(box.title, QStringLiteral("invmap"));
        EXPECT_EQ(run.form.Image2->picture().isNull(), !k.imageShown);
        // The state starts zero-filled, so 0 means the inversion table was not computed, while 20
        // is the computed value of its first entry.
        EXPECT_EQ(mapByte(run.state->tables.inversion, 0, 0), k.tablesComputed ? 20 : 0);
        // A complete start-up leaves 1 here, as the first test shows. It stays 0 even when the
        // inversion table is ready, because the fault on map ends the sequence earlier.
        EXPECT_EQ(run.state->tables.codes[0][0], 0);
        for (const char* name : {"mapodd", "tex"})
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;

        run.form.show();
        EXPECT_TRUE(run.form.isVisible());
    }
}

// A write that fails part-way is reported with the file's name; the window then draws the
// normal effect, since the tables were computed before the first write.
TEST(StartupWindow, WriteFaultsLeaveAWorkingWindow) {
    const struct {
        const char* name;
        // Chosen against the file sizes. 4096 cuts map, which needs 32256 bytes. 32767 lets map
        // and mapodd (16128) through and stops tex, which needs 32768, at its last byte.
        // RLIM_INFINITY leaves the directory as the only fault.
        rlim_t limit;
        const char* blocked;
        const char* text;
    } cases[] = {
        {"map cut at 4096", 4096, nullptr, "\"map\": File too large"},
        {"tex cut at its last byte", 128 * 256 - 1, nullptr, "\"tex\": File too large"},
        {"mapodd taken by a directory", RLIM_INFINITY, "mapodd", "\"mapodd\": Is a directory"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        placeCredits(dir, qBitmapBytes(asymmetricCredits()));
        if (k.blocked)
            std::filesystem::create_directory(dir / k.blocked);
        MessageBoxAnswerer answerer;
        // Held by pointer so that the window outlives the inner block, while the size limit ends
        // with it and covers nothing but start-up.
        std::unique_ptr<Started> run;
        {
            FileSizeLimit limit(k.limit);
            run = std::make_unique<Started>();
        }
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen().front().text.toStdString(), k.text);
        QTest::mouseClick(run->form.Button1, Qt::LeftButton);
        // The first press shows frame 0, so the expected picture is rendered from the window's own
        // tables with that index. Both images are brought to RGB32 so that the comparison is of
        // pixels, not of storage formats.
        EXPECT_EQ(run->form.Image3->picture().toImage().convertToFormat(QImage::Format_RGB32),
                  expectedImage(
                      renderFrame(run->state->tables.inversion, run->state->tables.palette, 0)));
    }
}

TEST(StartupWindow, VanishedWorkingDirectory) {
    auto dir = std::make_unique<ScratchWorkingDir>();
    placeCredits(*dir, qBitmapBytes(asymmetricCredits()));
    // The process stays in a directory that no longer exists. Opening the image fails, and the
    // folder's path can no longer be found out, so the message ends with a general phrase instead
    // of a path.
    std::filesystem::remove_all(dir->scratch.path());
    MessageBoxAnswerer answerer;
    Started run;
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen().front().text.toStdString(),
              "\"credits3.bmp\": No such file or directory (in the working directory)");
    QTest::mouseClick(run.form.Button1, Qt::LeftButton);
    // A press still works on tables left zero-filled: it logs its line as the memo's whole text.
    EXPECT_EQ(run.form.Memo1->toPlainText(), QStringLiteral("v10=8, u10=1, v20=72, u20=160"));
}

// A folder that cannot be used is reported like any failed start-up, and the window opens.
TEST(StartupWindow, UnusableFolderArgumentIsReported) {
    ScratchWorkingDir dir;
    // A good image lies in the working directory throughout, so each failure below comes from the
    // argument alone.
    placeCredits(dir, qBitmapBytes(asymmetricCredits()));
    // A name not there yet is an image to come, read from the working directory once saved.
    const std::string here = " (in " + absoluteFolder({}).string() + ")";
    const struct {
        // After "--" a leading dash no longer marks an option, so "-art" and "--help" are taken as
        // names; a lone "-" is a name even without it. For "gone/x.bmp" the message names the
        // missing folder, not the image.
        QStringList arguments;
        std::string text;
    } cases[] = {
        {{QStringLiteral("nowhere")}, "\"nowhere\": No such file or directory" + here},
        {{QStringLiteral("credits3.bmp/x")}, "\"credits3.bmp/x\": Not a directory"},
        {{QStringLiteral("gone/x.bmp")}, "\"gone\": No such file or directory"},
        {{QStringLiteral("--"), QStringLiteral("-art")},
         "\"-art\": No such file or directory" + here},
        {{QStringLiteral("-")}, "\"-\": No such file or directory" + here},
        {{QStringLiteral("--"), QStringLiteral("--help")},
         "\"--help\": No such file or directory" + here},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        MessageBoxAnswerer answerer;
        // Declared before the form, and so destroyed after it: the form works on this state for as
        // long as it lives.
        auto state = std::make_unique<GeneratorState>();
        TForm1 form(*state, startFolderOf(k.arguments));
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen().front().text.toStdString(), k.text);
        // There is no falling back to the good image in the working directory. The cases share
        // that directory, so a map written by one would also fail those after it.
        EXPECT_FALSE(std::filesystem::exists(dir / "map"));
        EXPECT_TRUE(form.Image2->picture().isNull());
    }
    MessageBoxAnswerer answerer;
    auto state = std::make_unique<GeneratorState>();
    // The counterpart to the cases above: the full path of an existing image is accepted, and
    // start-up runs through to tex.
    TForm1 form(*state, startFolderOf({QString::fromStdString((dir / "credits3.bmp").string())}));
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_EQ(readQBytes(dir / "tex").size(), 128 * 256);
}

// The window neither waits for a FIFO's reader nor writes over the credits image: the start-up
// reports the file and the window opens, and F5 returns the same way.
TEST(StartupWindow, NeitherWaitsNorWritesOverTheCreditsImage) {
    const struct {
        const char* name;
        std::function<void(const ScratchWorkingDir&)> setup;
        // For the FIFO this is the text of ENXIO, which a non-blocking open for writing gives when
        // nobody reads. A blocking open would wait for a reader and hang the test.
        const char* text;
    } cases[] = {
        {"map a FIFO", [](const ScratchWorkingDir& d) { ::mkfifo((d / "map").c_str(), 0644); },
         "\"map\": No such device or address"},
        {"mapodd a link to the credits image",
         [](const ScratchWorkingDir& d) {
             // A relative link target is resolved from the link's own folder, so this reaches the
             // credits image beside it.
             std::filesystem::create_symlink("credits3.bmp", d / "mapodd");
         },
         "\"mapodd\": Is the credits image itself"},
        {"tex a hard link to the credits image",
         [](const ScratchWorkingDir& d) {
             // A hard link is a second name for the same file, so comparing paths, even resolved
             // ones, would not reveal it.
             std::filesystem::create_hard_link(d / "credits3.bmp", d / "tex");
         },
         "\"tex\": Is the credits image itself"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        const QByteArray credits = qBitmapBytes(asymmetricCredits());
        placeCredits(dir, credits);
        // Comes after the image is placed, because a hard link can only be made to an existing
        // file.
        k.setup(dir);
        std::unique_ptr<Started> run;
        // The order matters: the first pass creates the window that the second reloads. Each pass
        // has its own answerer, so exactly one box is expected from each.
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(reload ? "F5" : "start-up");
            MessageBoxAnswerer answerer;
            if (reload)
                run->form.ReloadCreditsImage();
            else
                run = std::make_unique<Started>();
            ASSERT_EQ(answerer.seen().size(), 1u);
            EXPECT_EQ(answerer.seen().front().text.toStdString(), k.text);
            // Compared byte for byte, since opening a link for writing with truncation would
            // already have emptied the image.
            EXPECT_EQ(readQBytes(dir / "credits3.bmp"), credits);
        }
    }
}

// Image2 keeps only what it can show: the largest credits image costs the window no more than
// its 448 x 320 pixels, and those are the image's own.
TEST(StartupWindow, Image2KeepsOnlyWhatItShows) {
    ScratchWorkingDir dir;
    Picture large = asymmetricCredits(1000, 700);
    placeCredits(dir, qBitmapBytes(large));
    Started run;
    const QImage shown = run.form.Image2->picture().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(448, 320));
    for (const QPoint p : {QPoint(0, 0), QPoint(447, 319), QPoint(200, 100)})
        EXPECT_EQ(shown.pixel(p), large.at(p.x(), p.y())) << p.x() << "," << p.y();
    // Becomes the working directory on top of the first one. Destruction runs in reverse, so each
    // restores the directory it found.
    ScratchWorkingDir small;
    placeCredits(small, qBitmapBytes(asymmetricCredits(64, 64)));
    Started smallRun;
    // A picture smaller than 448 x 320 keeps its own size and is not padded.
    EXPECT_EQ(smallRun.form.Image2->picture().size(), QSize(64, 64));
}

// A PNG of each kind a paint program saves, given as the credits image: its texels are their
// stored colours (alpha not composited, 16 bits reduced to 8), and Image2 shows them.
TEST(StartupWindow, PngsOfEveryKindAreReadAsStored) {
    // Grey texels for the grey kinds, black and white among them; the asymmetric texture for
    // the others. Half the pixels half transparent where there is alpha.
    Picture grey{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)};
    // Multiplying by 0x010101 repeats one level in all three channels: i = 1 gives 37, so
    // 0xFF252525. As 37 is odd, any 256 pixels in a row take 256 different levels.
    for (int i = 0; i < 64 * 64; ++i)
        grey.pixels[static_cast<std::size_t>(i)] = 0xFF000000 | 0x010101u * ((i * 37) % 256);
    // Pixel (8, 0) is the second sample point; the formula would give it level 40. Black is
    // already at pixel 0, the first.
    grey.pixels[8] = 0xFFFFFFFF;
    const Picture colour = asymmetricCredits(64, 64);
    const struct {
        const char* kind;
        QImage::Format format;
        const Picture& picture;
        bool alpha;
        int bitDepth, colourType; // as the PNG's header gives them
    } cases[] = {
        {"palette", QImage::Format_Indexed8, colour, false, 8, 3},
        {"grey", QImage::Format_Grayscale8, grey, false, 8, 0},
        {"grey, 16 bits", QImage::Format_Grayscale16, grey, false, 16, 0},
        {"RGB", QImage::Format_RGB888, colour, false, 8, 2},
        {"RGBA", QImage::Format_ARGB32, colour, true, 8, 6},
        {"RGBA, 16 bits", QImage::Format_RGBA64, colour, true, 16, 6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.kind);
        ScratchWorkingDir dir;
        // ARGB32 keeps colour and alpha apart. A premultiplied format would round the colours of
        // the half transparent pixels.
        QImage image(64, 64, QImage::Format_ARGB32);
        // Half transparency falls where x + y is even, which includes all sample points, their
        // coordinates being multiples of 8. Compositing alpha would therefore change the palette.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixel(x, y,
                               (k.picture.at(x, y) & 0xFFFFFF) |
                                   (k.alpha && (x + y) % 2 == 0 ? 0x80000000 : 0xFF000000));
        // Opaque pixels through RGB32, so that the palette kind gets an exact colour table.
        const QImage stored = k.alpha ? image.convertToFormat(k.format)
                                      : image.convertToFormat(QImage::Format_RGB32)
                                            .convertToFormat(k.format, Qt::AvoidDither);
        ASSERT_TRUE(stored.save(qPath(dir.scratch) + "/art.png", "PNG"));
        const QByteArray header = readQBytes(dir / "art.png");
        // Confirms that Qt wrote the intended kind. After the 8-byte signature, the chunk's length
        // and type (8) and the width and height (8), byte 24 is the bit depth and byte 25 the
        // colour type.
        ASSERT_EQ(std::pair(int(header[24]), int(header[25])), std::pair(k.bitDepth, k.colourType));
        MessageBoxAnswerer answerer;
        auto state = std::make_unique<GeneratorState>();
        TForm1 form(*state, startFolderOf({QStringLiteral("art.png")}));
        EXPECT_TRUE(answerer.seen().empty());
        EXPECT_EQ(state->tables.palette, paletteOf(k.picture));
        EXPECT_EQ(readQBytes(dir / "tex").size(), 128 * 256);
        const QImage shown = form.Image2->picture().toImage().convertToFormat(QImage::Format_RGB32);
        // Three of the points are sample points; (63, 63) is the last pixel and lies off the
        // sampling grid. Alpha is masked out, as only the stored colours count here.
        for (const auto& [x, y] : {std::pair{0, 0}, {8, 0}, {24, 16}, {63, 63}})
            EXPECT_EQ(shown.pixel(x, y) & 0xFFFFFF, k.picture.at(x, y) & 0xFFFFFF) << x << "," << y;
    }
}
