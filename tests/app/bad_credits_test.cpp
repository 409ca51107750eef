/*
 * Checks how start-up and loadCreditsImage treat a "credits3.bmp" that is missing, malformed,
 * oversized, special or unreadable, and one with extra data after its rows. The helpers build
 * broken files by patching or cutting one small bitmap, and a table pairs each way of making the
 * file with the exact error text expected. The first test goes through the window and its message
 * box. The others call the loader through inChild under a deadline, so that a load that hangs
 * fails its test instead of stalling the run.
 */
#include "bytesink.h"
#include "child.h"
#include "window_support.h"

#include <QTest>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// An endless device of the test's own, made in its folder like /dev/zero (as root), never a link
// to the machine's, which a regression could replace. Without root a FIFO stands in for it.
void makeEndlessDevice(const std::filesystem::path& file) {
    // Making a device node needs privilege, while a FIFO does not. ASSERT_EQ leaves only the
    // function it stands in, which must return void; the caller goes on after a failure.
    if (::geteuid() == 0)
        ASSERT_EQ(::mknod(file.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
    else
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

// Gives the message without its " (in folder)" ending, which the test adds once the scratch folder
// is known.
std::string notValid(const char* reason) {
    return std::string("\"credits3.bmp\": Bitmap image is not valid: ") + reason;
}
constexpr const char* Cut = "the header is cut short";
constexpr const char* NotBm = "it does not start with the bitmap signature \"BM\"";
constexpr const char* RowsCut = "the rows run past the end of the file";
constexpr const char* Depth = "the number of bits a pixel is not one the reader takes";
constexpr const char* Size = "the width or the height is zero, or the width negative";

QByteArray smallBitmap() {
    return qBitmapBytes(asymmetricCredits(61, 59));
}

// The error of loading the credits image from `dir`, or "loaded".
std::string loadError(const std::filesystem::path& dir) {
    // Only FileError becomes text; an exception of another type passes through. The text is copied
    // into the returned string before the exception is destroyed.
    try {
        loadCreditsImage(dir);
    } catch (const FileError& error) {
        return error.what();
    }
    return "loaded";
}

// The bitmap with a little-endian field of its headers replaced.
QByteArray patched(QByteArray bytes, int offset, std::int64_t value, int size = 4) {
    // Low byte first: 100000 is 0x186A0 and is written as A0 86 01 00, and -61 as C3 FF FF FF. The
    // bytes from offset to offset + size must already exist. The array is taken by value, so the
    // caller's copy stays as it was.
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}
// Offsets from the start of the file, whose info header begins at 14. The bit count is two bytes
// wide and must be patched with size 2: four bytes from 28 would also overwrite the compression at
// 30.
constexpr int WidthField = 18, HeightField = 22, BitCountField = 28, CompressionField = 30;

void sparseFile(const std::filesystem::path& file, const QByteArray& head, off_t size) {
    // The head must be written first, since truncate then extends the file to the full size. The
    // added part is a hole that reads as zeros, so hundreds of megabytes need hardly any disk
    // space.
    writeBytes(file, head);
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

struct BadCredits {
    const char* name;
    std::function<void(const std::filesystem::path&)> make; // makes "credits3.bmp"
    std::string error;
};

} // namespace

// Whatever stands at "credits3.bmp", start-up reports it once, naming the folder searched,
// writes no file, and leaves a window that draws black frames.
TEST(BadCredits, EachIsReportedAndWritesNothing) {
    // The inner lambda keeps its own copy of the bytes, because the parameter is gone by the time
    // a case runs.
    const auto bytes = [](QByteArray b) { return [b](const auto& f) { writeBytes(f, b); }; };
    // The file header fills bytes 0 to 13 and the info header 14 to 53, so a cut at 10 ends in the
    // first and one at 40 in the second, while 154 keeps both and 100 bytes of pixels. After the
    // PNG signature, the bitmap's first four bytes are read as a chunk length and its next four,
    // all zero, as the chunk type, hence the four [00] in the message.
    const BadCredits cases[] = {
        {"absent", [](const auto&) {}, "\"credits3.bmp\": No such file or directory"},
        {"empty", bytes({}), notValid(Cut)},
        {"a directory", [](const auto& f) { std::filesystem::create_directory(f); },
         "\"credits3.bmp\": Is a directory"},
        {"a FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "\"credits3.bmp\": Not a regular file"},
        {"a device", makeEndlessDevice, "\"credits3.bmp\": Not a regular file"},
        {"a symbolic-link loop",
         [](const auto& f) {
             // Both targets are relative, so they resolve within the scratch folder: credits3.bmp
             // leads to loop.bmp, which leads back.
             std::filesystem::create_symlink("loop.bmp", f);
             std::filesystem::create_symlink(f.filename(), f.parent_path() / "loop.bmp");
         },
         "\"credits3.bmp\": Too many levels of symbolic links"},
        {"a dangling link", [](const auto& f) { std::filesystem::create_symlink("gone.bmp", f); },
         "\"credits3.bmp\": No such file or directory"},
        {"file header cut short", bytes(smallBitmap().left(10)), notValid(Cut)},
        {"info header cut short", bytes(smallBitmap().left(40)), notValid(Cut)},
        {"pixel data cut short", bytes(smallBitmap().left(54 + 100)), notValid(RowsCut)},
        {"wrong magic", bytes(patched(smallBitmap(), 0, 'M' | 'B' << 8, 2)), notValid(NotBm)},
        {"a PNG signature before a bitmap",
         bytes(QByteArray("\x89PNG\r\n\x1a\n").append(smallBitmap())),
         "\"credits3.bmp\": PNG image is not valid: [00][00][00][00]: invalid chunk type"},
        {"100000 x 100000",
         bytes(patched(patched(smallBitmap(), WidthField, 100000), HeightField, 100000)),
         "\"credits3.bmp\": Bitmap image is too large (100000 \u00D7 100000)"},
        {"zero width", bytes(patched(smallBitmap(), WidthField, 0)), notValid(Size)},
        {"negative width", bytes(patched(smallBitmap(), WidthField, -61)), notValid(Size)},
        {"7 bits per pixel", bytes(patched(smallBitmap(), BitCountField, 7, 2)), notValid(Depth)},
        {"64 bits per pixel", bytes(patched(smallBitmap(), BitCountField, 64, 2)), notValid(Depth)},
        {"unknown compression", bytes(patched(smallBitmap(), CompressionField, 77)),
         notValid("the compression is of a kind the reader does not know")},
        {"400 MB of pixels, sparse",
         [](const auto& f) {
             const QByteArray head =
                 patched(patched(smallBitmap().left(54), WidthField, 10000), HeightField, 10000);
             // The file has its full length, 10000 rows of 30000 bytes, so the refusal can only
             // come from the dimensions and not from missing rows.
             sparseFile(f, head, 54 + off_t{10000} * 30000);
         },
         "\"credits3.bmp\": Bitmap image is too large (10000 \u00D7 10000)"},
        {"400 MB of pixels in range, cut short, sparse",
         [](const auto& f) {
             const QByteArray head =
                 patched(patched(smallBitmap().left(54), WidthField, 8192), HeightField, 8192);
             // Rows of 8192 * 3 = 24576 bytes need no padding, and the file ends one byte before
             // the last row does. Expecting the cut-short error shows that 8192 x 8192 itself
             // passes the size limit.
             sparseFile(f, head, 54 + off_t{8192} * 3 * 8192 - 1);
         },
         notValid(RowsCut)},
    };
    for (const BadCredits& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchWorkingDir dir;
        k.make(dir / "credits3.bmp");
        // Must exist before Started, whose start-up opens the box. The file is made earlier still,
        // and destruction in reverse order ends the run before its folder.
        MessageBoxAnswerer answerer;
        Started run;
        // Fatal, because front() below needs an element.
        ASSERT_EQ(answerer.seen().size(), 1u);
        EXPECT_EQ(answerer.seen().front().text.toStdString(),
                  k.error + " (in " + dir.scratch.path().string() + ")");
        for (const char* name : {"map", "mapodd", "tex"})
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        QTest::mouseClick(run.form.Button1, Qt::LeftButton);
        // qRgb sets alpha to 255, so a fully transparent pixel would not pass as black.
        EXPECT_EQ(run.form.Image3->picture().toImage().pixel(80, 32), qRgb(0, 0, 0));
    }
}

// A bitmap followed by hundreds of megabytes of anything loads as the bitmap, without
// reading the rest.
TEST(BadCredits, TrailingDataIsIgnored) {
    ScratchDir scratch;
    sparseFile(scratch / "credits3.bmp", smallBitmap(), off_t{600} << 20);
    const ChildOutcome run = inChild(
        [&] {
            const Bitmap image = loadCreditsImage(scratch.path());
            return std::to_string(image.width) + "x" + std::to_string(image.height);
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(run.finished) << "loading read on past the bitmap";
    EXPECT_EQ(run.result, "61x59");
}

// Neither a FIFO without a writer nor an endless device may hold up the start-up: each load
// runs against a deadline of its own.
TEST(BadCredits, SpecialFilesAreRefusedWithoutWaiting) {
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a device", makeEndlessDevice},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir scratch;
        k.make(scratch / "credits3.bmp");
        const ChildOutcome run =
            inChild([&] { return loadError(scratch.path()); }, std::chrono::seconds(5));
        ASSERT_TRUE(run.finished) << "loading did not return within 5 s";
        EXPECT_EQ(run.result,
                  "\"credits3.bmp\": Not a regular file (in " + scratch.path().string() + ")");
    }
}

// Run as the file's unprivileged owner, even when the tests run as root.
TEST(BadCredits, UnreadableFileNamesTheReason) {
    ScratchDir scratch;
    writeBytes(scratch / "credits3.bmp", smallBitmap());
    // With no permission bits even the owner is refused, but root would still be let in, hence the
    // final true passed to inChild.
    std::filesystem::permissions(scratch / "credits3.bmp", std::filesystem::perms::none);
    giveToUnprivileged(scratch.path());
    const ChildOutcome run =
        inChild([&] { return loadError(scratch.path()); }, std::chrono::seconds(10), true);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result,
              "\"credits3.bmp\": Permission denied (in " + scratch.path().string() + ")");
}
