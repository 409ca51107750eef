// Preview files appear only complete, in both ways a preview reaches its name.

#include "gif_preview.h"
#include "pending_file.h"
#include "png_preview.h"
#include "preview_decoder.h"
#ifndef _WIN32
#include "child.h"
#include "filesize_limit.h"
#endif
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <gtest/gtest.h>
#include <span>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testing_support;

namespace {

// What writing a small preview to `file` throws, a GIF or a PNG by its name; empty if nothing.
std::string previewError(const std::filesystem::path& file, int scale = 1) {
    try {
        if (file.extension() == ".gif")
            writePreviewGif(computedTables(), distinctTexture(), {0, 3, scale}, file);
        else
            writePreviewPng(computedTables(), distinctTexture(), 0, scale, file);
    } catch (const FileError& e) {
        return e.what();
    }
    return {};
}

} // namespace

#ifndef _WIN32 // file-size limits are POSIX
// A preview appears only complete: a failed write leaves the earlier file and nothing beside.
TEST(PreviewFiles, FailureLeavesTheEarlierFileAlone) {
    for (const TemporaryFileWay& way : Ways)
        for (const char* name : {"p.gif", "p.png"}) {
            SCOPED_TRACE(std::string(way.name) + ", " + name);
            const WayOfWriting writing(way);
            ScratchDir dir;
            writeBytes(dir / name, std::string("earlier preview"));
            std::string error;
            {
                FileSizeLimit limit(1000);
                error = previewError(dir / name, 2);
            }
            EXPECT_EQ(error, '"' + (dir / name).string() + "\": File too large");
            EXPECT_EQ(readBytes(dir / name), std::string("earlier preview"));
            int files = 0;
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(dir.path()))
                ++files;
            EXPECT_EQ(files, 1) << "nothing left beside it";
        }
}
#endif

#ifndef _WIN32 // a second file system at /dev/shm is Linux
// The preview is written in the target's folder, so a folder on another file system than the
// working directory works: the last step is a rename within one file system.
TEST(PreviewFiles, WrittenInTheTargetsFolder) {
    const std::filesystem::path shm = "/dev/shm";
    struct stat here {
    }, there{};
    if (::stat(".", &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to write to";
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        const std::filesystem::path folder = shm / ("invmap-test-" + std::to_string(::getpid()));
        std::filesystem::create_directory(folder);
        std::string error;
        try {
            writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, folder / "p.gif");
            writePreviewPng(computedTables(), distinctTexture(), 0, 1, folder / "p.png");
        } catch (const FileError& e) {
            error = e.what();
        }
        const std::vector<std::string> names = namesIn(folder);
        std::filesystem::remove_all(folder);
        EXPECT_EQ(error, "");
        EXPECT_EQ(names, (std::vector<std::string>{"p.gif", "p.png"}));
    }
}
#endif

// Every name the folder can hold works, and an older file of that name is replaced, leaving
// nothing beside it.
TEST(PreviewFiles, EveryNameTheFolderCanHoldReplacingAnOlderFile) {
    for (const TemporaryFileWay& way : Ways)
        for (const std::size_t length : {200u, 242u, 255u}) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(length) + " bytes");
            const WayOfWriting writing(way);
            ScratchDir dir;
            const std::string gif = std::string(length - 4, 'g') + ".gif";
            const std::string png = std::string(length - 4, 'p') + ".png";
            writeBytes(dir / gif.c_str(), std::string("older"));
            writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, dir / gif.c_str());
            writePreviewPng(computedTables(), distinctTexture(), 0, 1, dir / png.c_str());
            EXPECT_EQ(decodeGif(dir / gif.c_str()).frames.size(), 2u);
            EXPECT_EQ(decodePng(dir / png.c_str()).width, FrameWidth);
            std::vector<std::string> expected{gif, png};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(namesIn(dir.path()), expected);
        }
}

// A temporary name left by an earlier run that had the same process number is not ours: the
// export takes the next serial and leaves that file alone, whether it writes under that name or
// names an unnamed file there because an older preview holds the name.
TEST(PreviewFiles, AStaleTemporaryNameTakesTheNextSerial) {
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        ScratchDir dir;
        const std::string stale = ".invmap-" + std::to_string(platform::processId()) + "-0.part";
        writeBytes(dir / stale, std::string("an earlier run's"));
        writeBytes(dir / "p.gif", std::string("older"));
        writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, dir / "p.gif");
        EXPECT_EQ(decodeGif(dir / "p.gif").frames.size(), 2u);
        EXPECT_EQ(readBytes(dir / stale), std::string("an earlier run's"));
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{stale, "p.gif"}));
    }
}

#ifndef _WIN32 // Windows removes no folder that holds an open file
// The preview's folder removed while the frames are written: an error naming the preview, and
// nothing made anywhere.
TEST(PreviewFiles, AFolderRemovedDuringTheExportLeavesNothing) {
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        ScratchDir dir;
        std::filesystem::create_directory(dir / "out");
        std::string error;
        try {
            writePreviewGif(computedTables(), distinctTexture(), {0, 3, 1}, dir / "out" / "p.gif",
                            [&](int written) {
                                if (written == 1)
                                    std::filesystem::remove_all(dir / "out");
                            });
        } catch (const FileError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, '"' + (dir / "out" / "p.gif").string() + "\": No such file or directory");
        EXPECT_TRUE(namesIn(dir.path()).empty());
    }
}
#endif

// A failure of the system's at the last steps, naming the file or replacing the older one, is an
// error naming the preview, with the older file as it was and nothing beside it.
TEST(PreviewFiles, AFailedLastStepLeavesTheOlderFile) {
    for (const TemporaryFileWay& way : Ways)
        for (const platform::Call step : {platform::Call::NameUnnamed, platform::Call::Replace}) {
            SCOPED_TRACE(std::string(way.name) +
                         (step == platform::Call::Replace ? ", replacing" : ", naming"));
            const WayOfWriting writing(way);
            ScratchDir dir;
            writeBytes(dir / "p.png", std::string("older"));
            std::string error;
            {
                const InjectedFault fault(step, EIO);
                error = previewError(dir / "p.png");
            }
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
            const bool unnamed = false; // Windows and Emscripten have no unnamed files
#else
            const bool unnamed = way.unnamed;
#endif
            // Under a temporary name nothing is named: that step is never reached.
            if (step == platform::Call::NameUnnamed && !unnamed) {
                EXPECT_EQ(error, "");
                continue;
            }
            EXPECT_EQ(error, '"' + (dir / "p.png").string() + "\": Input/output error");
            EXPECT_EQ(readBytes(dir / "p.png"), "older");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.png"});
        }
}

// A frame that cannot be written, whichever coder coded it, fails the export with the system's
// reason, the older preview as it was.
TEST(PreviewFiles, AFailedWriteOnManyCoresLeavesTheOlderFile) {
    for (const unsigned skip : {0u, 1u}) {
        ScratchDir dir;
        writeBytes(dir / "p.gif", std::string("older"));
        std::string error;
        try {
            const InjectedFault fault(platform::Call::Write, ENOSPC, skip);
            writePreviewGif(computedTables(), distinctTexture(), {0, 40, 4}, dir / "p.gif", {}, 3);
        } catch (const FileError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, '"' + (dir / "p.gif").string() + "\": No space left on device");
        EXPECT_EQ(readBytes(dir / "p.gif"), "older");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.gif"});
    }
}

// While a preview is written under a temporary name, that name is hidden, and short; as an
// unnamed file nothing is seen at all.
TEST(PreviewFiles, TheTemporaryNameIsHidden) {
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        ScratchDir dir;
        std::vector<std::string> seen;
        writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, dir / "p.gif",
                        [&](int) { seen = namesIn(dir.path()); });
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
        const bool unnamed = false; // Windows and Emscripten have no unnamed files
#else
        const bool unnamed = way.unnamed;
#endif
        if (unnamed) {
            EXPECT_TRUE(seen.empty());
        } else {
            const std::string expected =
                ".invmap-" + std::to_string(platform::processId()) + "-0.part";
            EXPECT_EQ(seen, std::vector<std::string>{expected});
        }
    }
}

// The last step fails when a folder holds the target's name: nothing takes the name, and no
// temporary name is left.
TEST(PreviewFiles, ATargetNameHeldByAFolderLeavesNothing) {
    for (const TemporaryFileWay& way : Ways)
        for (const char* name : {"p.gif", "p.png"}) {
            SCOPED_TRACE(std::string(way.name) + ", " + name);
            const WayOfWriting writing(way);
            ScratchDir dir;
            std::filesystem::create_directory(dir / name);
            EXPECT_EQ(previewError(dir / name), '"' + (dir / name).string() + "\": Is a directory");
            EXPECT_TRUE(std::filesystem::is_directory(dir / name));
            EXPECT_TRUE(std::filesystem::is_empty(dir / name));
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        }
}

#ifndef _WIN32 // symbolic links, FIFOs and devices are POSIX
// A preview named through a symbolic link replaces the link's target, in the target's folder,
// and the link stays; where the link leads nowhere yet, the target is made.
TEST(PreviewFiles, ALinkedNameReplacesTheLinksTarget) {
    for (const TemporaryFileWay& way : Ways)
        for (const bool targetThere : {true, false}) {
            SCOPED_TRACE(std::string(way.name) + (targetThere ? ", target there" : ", no target"));
            const WayOfWriting writing(way);
            ScratchDir dir, elsewhere;
            if (targetThere)
                writeBytes(elsewhere / "real.gif", std::string("older"));
            std::filesystem::create_symlink(elsewhere / "real.gif", dir / "chain.gif");
            std::filesystem::create_symlink("chain.gif", dir / "p.gif");
            writePreviewGif(computedTables(), distinctTexture(), {0, 2, 1}, dir / "p.gif");
            EXPECT_TRUE(std::filesystem::is_symlink(dir / "p.gif"));
            EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.gif"));
            EXPECT_EQ(decodeGif(elsewhere / "real.gif").frames.size(), 2u);
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"chain.gif", "p.gif"}));
            EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"real.gif"});
        }
}

// A link to itself, or a name inside a file, is no place for a preview: the system's reason.
TEST(PreviewFiles, ANameThatLeadsNowhereIsTheSystemsError) {
    ScratchDir dir;
    std::filesystem::create_symlink("self.gif", dir / "self.gif");
    std::filesystem::create_symlink(dir / "self.gif", dir / "absolute.gif");
    writeBytes(dir / "notes.txt", std::string("a file"));
    const struct {
        std::filesystem::path name;
        const char* reason;
    } cases[] = {
        {dir / "self.gif", "Too many levels of symbolic links"},
        {dir / "absolute.gif", "Too many levels of symbolic links"},
        {dir / "notes.txt" / "p.png", "Not a directory"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(previewError(k.name), '"' + k.name.string() + "\": " + k.reason);
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"absolute.gif", "notes.txt", "self.gif"}));
}

// Only a regular file is replaced: a FIFO, a device or a link to one keeps its name.
TEST(PreviewFiles, ANameHeldByNoRegularFileIsRefused) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0644), 0);
    // Through a link too, to what this test made: never to a file of the machine, which a
    // regression would replace (the tests run as root in CI).
    std::filesystem::create_symlink("fifo.png", dir / "link.png");
    for (const TemporaryFileWay& way : Ways)
        for (const char* name : {"fifo.png", "link.png"}) {
            SCOPED_TRACE(std::string(way.name) + ", " + name);
            const WayOfWriting writing(way);
            EXPECT_EQ(previewError(dir / name),
                      '"' + (dir / name).string() + "\": Not a regular file");
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"fifo.png", "link.png"}));
        }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
}
#endif

#ifndef _WIN32 // a process that ends without unwinding, in a child
// The preview takes its name only after its last byte: a program ended during that write, with
// no chance to clean up, leaves no preview of the name and an older one as it was. A few bytes
// are one write, at completion, and the injected fault makes it the moment of the end.
TEST(PreviewFiles, TheNameComesOnlyAfterTheLastByte) {
    static constexpr std::uint8_t Bytes[] = {0x89, 'P', 'N', 'G'};
    for (const TemporaryFileWay& way : Ways)
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (older ? ", an older file" : ", a new name"));
            const WayOfWriting writing(way);
            ScratchDir dir;
            if (older)
                writeBytes(dir / "p.png", std::string("older"));
            const ChildOutcome run = inChild([&] {
                std::set_terminate([] { endChild(7); }); // ends here, no destructor runs
                const InjectedFault fault(platform::Call::Write, EIO);
                [&]() noexcept {
                    PendingFile preview(dir / "p.png");
                    preview.sink().put(std::span<const std::uint8_t>(Bytes, sizeof Bytes));
                    preview.complete();
                }();
                return std::string("written");
            });
            EXPECT_FALSE(run.finished);
            if (older)
                EXPECT_EQ(readBytes(dir / "p.png"), "older");
            else
                EXPECT_FALSE(std::filesystem::exists(dir / "p.png"));
        }
}
#endif

#ifndef _WIN32 // sticky folders and other users are POSIX
// A preview that cannot take its name at the end (an older file of another user's in a sticky
// folder) is an error naming it, with the older file as it was and nothing left beside it.
TEST(PreviewFiles, AFailedFinalRenameLeavesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
    writeBytes(dir / "old.gif", std::string("older, root's"));
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        const ChildOutcome run =
            inChild([&] { return previewError(dir / "old.gif"); }, std::chrono::seconds(20), true);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, '"' + (dir / "old.gif").string() + "\": Operation not permitted");
        EXPECT_EQ(readBytes(dir / "old.gif"), "older, root's");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"old.gif"});
    }
}
#endif

#ifndef _WIN32 // Windows refuses a file moved over a folder with a reason of its own
// A preview whose name a folder takes while it is written (made by another program) cannot take
// the name at the end, whoever runs it: an error naming the preview, with the folder as it was
// and nothing left beside it.
TEST(PreviewFiles, AFolderMadeUnderTheNameMeanwhileKeepsIt) {
    static constexpr std::uint8_t Bytes[] = {'G', 'I', 'F'};
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        ScratchDir dir;
        std::string error;
        try {
            PendingFile preview(dir / "p.gif");
            preview.sink().put(std::span<const std::uint8_t>(Bytes, sizeof Bytes));
            std::filesystem::create_directory(dir / "p.gif");
            preview.complete();
        } catch (const FileError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, '"' + displayName(dir / "p.gif") + "\": Is a directory");
        EXPECT_TRUE(std::filesystem::is_empty(dir / "p.gif"));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"p.gif"});
    }
}
#endif

#ifdef _WIN32
// Windows keeps device names for itself, with any extension: they are no regular file.
TEST(PreviewFiles, ReservedDeviceNamesAreRefused) {
    ScratchDir dir;
    for (const char* name : {"NUL.gif", "con.png", "COM1.gif", "lpt9.png", "AUX"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(previewError(dir / name), '"' + (dir / name).string() + "\": Not a regular file");
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
}
#endif

// A file that must take no other's place (a new credits image) refuses the name when another
// program saves a file under it while it is written, in both ways it reaches a name: the
// drawing stays, nothing is left of the new file, and the error names the file.
TEST(PreviewFiles, AFileThatKeepsAnOlderOneRefusesANameTakenMeanwhile) {
    static constexpr std::uint8_t Bytes[] = {'B', 'M', 0, 0};
    for (const TemporaryFileWay& way : Ways)
        for (const char* name : {"x.bmp", "x.png"}) {
            SCOPED_TRACE(std::string(way.name) + ", " + name);
            const WayOfWriting writing(way);
            ScratchDir dir;
            std::string error;
            try {
                PendingFile made(dir / name, OlderFile::Kept);
                made.sink().put(std::span<const std::uint8_t>(Bytes, sizeof Bytes));
                writeBytes(dir / name, std::string("the artist's drawing"));
                made.complete();
            } catch (const FileError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, '"' + displayName(dir / name) + "\": File exists");
            EXPECT_EQ(readBytes(dir / name), "the artist's drawing");
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
        }
}

// Where the name stays free, the file that keeps an older one takes it as any other does.
TEST(PreviewFiles, AFileThatKeepsAnOlderOneTakesAFreeName) {
    static constexpr std::uint8_t Bytes[] = {'B', 'M', 0, 0};
    for (const TemporaryFileWay& way : Ways) {
        SCOPED_TRACE(way.name);
        const WayOfWriting writing(way);
        ScratchDir dir;
        PendingFile made(dir / "x.bmp", OlderFile::Kept);
        made.sink().put(std::span<const std::uint8_t>(Bytes, sizeof Bytes));
        made.complete();
        EXPECT_EQ(readBytes(dir / "x.bmp"), std::string("BM\0\0", 4));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"x.bmp"});
    }
}

// A file that keeps an older one and fails to take its name at the end, in the named way, is an
// error naming it, with nothing left beside.
TEST(PreviewFiles, AFileThatKeepsAnOlderOneAndCannotTakeItsNameLeavesNothing) {
    static constexpr std::uint8_t Bytes[] = {'B', 'M', 0, 0};
    const WayOfWriting writing(Ways[1]);
    ScratchDir dir;
    std::string error;
    try {
        PendingFile made(dir / "x.bmp", OlderFile::Kept);
        made.sink().put(std::span<const std::uint8_t>(Bytes, sizeof Bytes));
        const InjectedFault fault(platform::Call::Replace, EIO);
        made.complete();
    } catch (const FileError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, '"' + displayName(dir / "x.bmp") + "\": Input/output error");
    EXPECT_TRUE(namesIn(dir.path()).empty());
}
