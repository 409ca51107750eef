#include "bytesink.h"
#include "failing_allocation.h"
#include "failing_close.h"
#include "png_fixture.h"
#ifndef _WIN32
#include "child.h"
#include "filesize_limit.h"
#include "platform.h"
#endif
#include "mapfiles.h"
#include "startup.h"
#include "table_runs.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>
#ifndef _WIN32
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

using namespace testing_support;

TEST(StartupTables, WritesTheThreeFilesIdenticallyEveryRun) {
    const GoodRun& first = goodRun();
    ASSERT_EQ(first.map.size(), 144 * 224);
    ASSERT_EQ(first.odd.size(), 144 * 112);
    ASSERT_EQ(first.tex.size(), 128 * 256);
    GoodRun second;
    EXPECT_EQ(second.map, first.map);
    EXPECT_EQ(second.odd, first.odd);
    EXPECT_EQ(second.tex, first.tex);
}

TEST(StartupTables, ReplacesExistingFiles) {
    ScratchDir scratch;
    for (const char* name : {"map", "mapodd", "tex"})
        writeBytes(scratch / name, std::string(100000, static_cast<char>('x')));
    auto state = loadedState();
    buildTables(*state, scratch.path());
    EXPECT_EQ(readBytes(scratch / "map"), goodRun().map);
    EXPECT_EQ(readBytes(scratch / "mapodd"), goodRun().odd);
    EXPECT_EQ(readBytes(scratch / "tex"), goodRun().tex);
}

#ifndef _WIN32 // file-size limits are POSIX
// What a failing step leaves behind: earlier steps keep their effect, later ones never run,
// and files of an earlier run that the failed run did not reach stay as they were.
TEST(StartupTables, FailureLeavesEarlierStepsAndOldFiles) {
    const std::string old("from an earlier run");
    const struct {
        const char* name;
        rlim_t limit;        // file size limit for the run
        bool oddIsDirectory; // "mapodd" cannot be created
        int failingClose;    // which close fails with EIO: 0 "map", 1 "mapodd", 2 "tex", -1 none
        const char* failing;
        long long mapBytes, oddBytes, texBytes; // -1: the earlier run's file is left alone
        bool codesDerived;
    } cases[] = {
        {"map cut at 0", 0, false, -1, "map", 0, -1, -1, false},
        {"map cut at 1", 1, false, -1, "map", 1, -1, -1, false},
        {"map cut at 4096", 4096, false, -1, "map", 4096, -1, -1, false},
        {"map cut at its last byte", 144 * 224 - 1, false, -1, "map", 144 * 224 - 1, -1, -1, false},
        {"map fails to close", RLIM_INFINITY, false, 0, "map", 144 * 224, -1, -1, false},
        {"mapodd not creatable", RLIM_INFINITY, true, -1, "mapodd", 144 * 224, -1, -1, false},
        {"mapodd fails to close", RLIM_INFINITY, false, 1, "mapodd", 144 * 224, 144 * 112, -1,
         false},
        {"tex cut past the map's size", 144 * 224, false, -1, "tex", 144 * 224, 144 * 112,
         144 * 224, true},
        {"tex cut at its last byte", 128 * 256 - 1, false, -1, "tex", 144 * 224, 144 * 112,
         128 * 256 - 1, true},
        {"tex fails to close", RLIM_INFINITY, false, 2, "tex", 144 * 224, 144 * 112, 128 * 256,
         true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir scratch;
        for (const char* name : {"map", "mapodd", "tex"})
            writeBytes(scratch / name, old);
        if (k.oddIsDirectory) {
            std::filesystem::remove(scratch / "mapodd");
            std::filesystem::create_directory(scratch / "mapodd");
        }
        auto state = loadedState();
        std::string error;
        {
            FileSizeLimit limit(k.limit);
            std::optional<FailingClose> closing;
            if (k.failingClose >= 0)
                closing.emplace(k.failingClose);
            error = errorOf([&] { buildTables(*state, scratch.path()); });
        }
        EXPECT_EQ(error.rfind('"' + (scratch / k.failing).string() + "\": ", 0), 0u) << error;
        if (k.failingClose >= 0) {
            EXPECT_EQ(error, '"' + (scratch / k.failing).string() + "\": Input/output error");
        }

        const auto expectFile = [&](const char* name, long long bytes, const std::string& good) {
            if (k.oddIsDirectory && std::string(name) == "mapodd")
                return;
            EXPECT_EQ(readBytes(scratch / name),
                      bytes < 0 ? old : good.substr(0, static_cast<std::size_t>(bytes)))
                << name;
        };
        expectFile("map", k.mapBytes, goodRun().map);
        expectFile("mapodd", k.oddBytes, goodRun().odd);
        expectFile("tex", k.texBytes, goodRun().tex);

        // The tables and the palette were computed before the first write.
        EXPECT_EQ(mapByte(state->inversion, 0, 0), 20);
        EXPECT_EQ(state->palette[0][1], 0xAAAAFFu);
        EXPECT_EQ(state->codes[0][0], k.codesDerived ? 1 : 0);
    }
}
#endif

TEST(CreditsImage, ErrorsNameTheFileAndTheFolderSearched) {
    ScratchDir scratch;
    const std::string folder = scratch.path().string();
    const auto loadError = [](const std::filesystem::path& dir) {
        try {
            loadCreditsImage(dir);
        } catch (const FileError& error) {
            return std::string(error.what());
        }
        return std::string("loaded");
    };
    EXPECT_EQ(loadError(scratch.path()),
              "\"credits3.bmp\": No such file or directory (in " + folder + ")");
    writeBytes(scratch / "credits3.bmp", std::string("BM"));
    EXPECT_EQ(loadError(scratch.path() / "." / ""),
              "\"credits3.bmp\": Bitmap image is not valid: the header is cut short (in " + folder +
                  ")");
}

#ifndef _WIN32 // a working directory removed under the process
// Where even the working directory has gone, the error says so instead of naming a folder.
TEST(CreditsImage, AWorkingDirectoryRemovedIsNamedAsSuch) {
    ScratchDir scratch;
    std::filesystem::create_directory(scratch / "gone");
    const ChildOutcome run = inChild([&] {
        if (::chdir((scratch / "gone").c_str()) != 0 || ::rmdir((scratch / "gone").c_str()) != 0)
            return std::string("not set up");
        loadCreditsFile(CreditsFileName);
        return std::string("loaded");
    });
    EXPECT_EQ(run.result, "\"credits3.bmp\": No such file or directory (in the working directory)");
}
#endif

#ifndef _WIN32 // one root
// The folder an error names is the folder itself, however it was written, the root too.
TEST(CreditsImage, TheFolderSearchedAsWrittenPlainly) {
    ScratchDir dir;
    EXPECT_EQ(absoluteFolder("/"), "/");
    EXPECT_EQ(absoluteFolder(dir.path() / ""), dir.path());
    EXPECT_EQ(absoluteFolder(dir.path() / "." / ".." / dir.path().filename()), dir.path());
}
#endif

// The allocations that answer null instead of throwing (std::stable_sort's buffer, among a
// library's others) fail as the others do, and what they give is released by the same hand:
// under the address sanitizer a runtime's own would be freed by ours and reported.
TEST(OutOfMemory, TheFormsThatAnswerNullFailAsTheOthers) {
    std::unique_ptr<int> kept(new (std::nothrow) int(7));
    ASSERT_NE(kept, nullptr);
    kept.reset();
    const FailingAllocation fault(0, FailingAllocation::In::AnyThread);
    const std::unique_ptr<int[]> none(new (std::nothrow) int[4]);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(FailingAllocation::happened());
}

// Out of memory while the image is read is a failure like any other: the image named, the
// system's words, the folder searched; at whatever allocation of the reading it comes.
TEST(CreditsImage, OutOfMemoryNamesTheImage) {
    ScratchDir dir;
    writeBytes(dir / "big.png", greyPng(8192, 8192));
    const std::filesystem::path image = dir / "big.png";
    for (const long skip : {0L, 1L, 2L}) {
        SCOPED_TRACE("after " + std::to_string(skip) + " allocations");
        std::string error;
        try {
            const FailingAllocation fault(skip, FailingAllocation::In::AnyThread);
            loadCreditsFile(image);
        } catch (const FileError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "\"big.png\": Cannot allocate memory (in " + dir.path().string() + ")");
    }
}

// What an argument names: a folder and its credits3.bmp, an image and its folder, an image to
// come, or an error naming what is not there.
TEST(CreditsImage, ThePlaceEachArgumentNames) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "art");
    writeBytes(dir / "art" / "logo.png", std::string("an image"));
    writeBytes(dir / "notes.txt", std::string("not a folder"));
    const std::filesystem::path art = dir / "art";
    const struct {
        std::filesystem::path argument;
        bool imageMayCome;
        std::filesystem::path folder, image; // or the error
        std::string error;
    } cases[] = {
        {art, false, art, art / "credits3.bmp", {}},
        {art / "logo.png", false, art, art / "logo.png", {}},
        {art / "credits3.bmp", false, art, art / "credits3.bmp", {}},
        {art / "next.png", true, art, art / "next.png", {}},
        {art / "next.png", false, {}, {}, "No such file or directory"},
        {dir / "none" / "credits3.bmp", true, {}, {}, "No such file or directory"},
        {dir / "notes.txt" / "credits3.bmp", true, {}, {}, "Not a directory"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.argument.string() + (k.imageMayCome ? ", an image may come" : ""));
        try {
            const CreditsPlace place = creditsPlace(k.argument, k.imageMayCome);
            EXPECT_EQ(k.error, "");
            EXPECT_EQ(place.folder, k.folder);
            EXPECT_EQ(place.image, k.image);
        } catch (const FileError& error) {
            EXPECT_EQ(error.reason(), k.error);
        }
    }
}

#ifndef _WIN32 // symbolic links and FIFOs are POSIX
// A table file that is the credits image itself, through a symbolic or a hard link, is refused
// before it is opened, and the credits image keeps every byte; the steps before it keep theirs.
TEST(StartupTables, NeverWriteOverTheCreditsImage) {
    enum Way { Symbolic, Hard, OwnName }; // a link to credits3.bmp, or the image's own name
    const struct {
        const char* file;
        Way way;
        std::vector<const char*> written;
    } cases[] = {
        {"map", Symbolic, {}}, {"mapodd", Hard, {"map"}},    {"tex", Symbolic, {"map", "mapodd"}},
        {"map", OwnName, {}},  {"mapodd", OwnName, {"map"}}, {"tex", OwnName, {"map", "mapodd"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.file) + (k.way == OwnName ? ", its own name" : ", a link"));
        ScratchDir dir;
        const std::string credits = bitmapBytes(asymmetricCredits());
        const std::filesystem::path image = dir / (k.way == OwnName ? k.file : "credits3.bmp");
        writeBytes(image, credits);
        if (k.way == Hard)
            std::filesystem::create_hard_link(image, dir / k.file);
        else if (k.way == Symbolic)
            std::filesystem::create_symlink("credits3.bmp", dir / k.file);
        TableState state;
        state.credits = loadCreditsFile(image);
        EXPECT_EQ(errorOf([&] { buildTables(state, dir.path(), image); }),
                  '"' + (dir / k.file).string() + "\": Is the credits image itself");
        EXPECT_EQ(readBytes(image), credits);
        for (const char* name : k.written)
            EXPECT_EQ(readBytes(dir / name),
                      std::string(name) == "map" ? goodRun().map : goodRun().odd)
                << name;
    }
}

// A table name that is a link to itself leads to no file: the system's reason, and the steps
// after it never run.
TEST(StartupTables, ATableLinkedToItselfIsTheSystemsError) {
    ScratchDir dir;
    std::filesystem::create_symlink("map", dir / "map");
    auto state = loadedState();
    EXPECT_EQ(errorOf([&] { buildTables(*state, dir.path()); }),
              '"' + (dir / "map").string() + "\": Too many levels of symbolic links");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"map"});
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "map"));
}

// Opening a table file never waits: a FIFO without a reader fails at once.
TEST(StartupTables, AFifoWithoutAReaderFailsAtOnce) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "mapodd").c_str(), 0644), 0);
    const ChildOutcome run = inChild(
        [&] {
            auto state = loadedState();
            return errorOf([&] { buildTables(*state, dir.path()); });
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(run.finished) << "waited for a reader";
    EXPECT_EQ(run.result, '"' + (dir / "mapodd").string() + "\": No such device or address");
    EXPECT_EQ(readBytes(dir / "map"), goodRun().map);
}

// A table file that is a FIFO with a reader gets every byte, as slowly as the reader takes them:
// its writes wait, as a file's do, once a pipe much smaller than the table is full.
TEST(StartupTables, AFifoWithAReaderGetsTheWholeTable) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "map").c_str(), 0644), 0);
    const int reader = ::open((dir / "map").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    if (::fcntl(reader, F_SETPIPE_SZ, 4096) < 0) {
        ::close(reader);
        GTEST_SKIP() << "the pipe's size cannot be set here";
    }
    std::string received;
    std::thread slowReader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the pipe fills meanwhile
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char piece[1024];
        while (std::chrono::steady_clock::now() < deadline) {
            const ssize_t got = ::read(reader, piece, sizeof piece);
            if (got > 0)
                received.append(piece, static_cast<std::size_t>(got));
            else if (got == 0 && !received.empty())
                break; // the writer has closed it
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto state = loadedState();
    const std::string error = errorOf([&] { buildTables(*state, dir.path()); });
    slowReader.join();
    ::close(reader);
    EXPECT_EQ(error, "");
    EXPECT_EQ(received.size(), goodRun().map.size());
    EXPECT_TRUE(received == goodRun().map);
    EXPECT_TRUE(readBytes(dir / "tex") == goodRun().tex);
}
#endif

// The start-up's two halves: computing touches no file and leaves the codes to the writing,
// which then writes what the whole sequence writes.
TEST(StartupTables, ComputingWritesNothingAndWritingFinishesTheSequence) {
    ScratchDir scratch;
    auto state = loadedState();
    computeTables(*state);
    EXPECT_TRUE(namesIn(scratch.path()).empty());
    EXPECT_EQ(state->palette, paletteOf(asymmetricCredits()));
    EXPECT_EQ(state->inversion.v, computedTables().v);
    EXPECT_EQ(state->inversion.u, computedTables().u);
    EXPECT_EQ(state->codes, ColourCodes{}) << "the codes come after both map files";
    writeTables(*state, scratch.path());
    EXPECT_EQ(readBytes(scratch / "map"), goodRun().map);
    EXPECT_EQ(readBytes(scratch / "mapodd"), goodRun().odd);
    EXPECT_EQ(readBytes(scratch / "tex"), goodRun().tex);
}
