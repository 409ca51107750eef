/*
 * Runs buildTables in scratch directories and compares the three files it leaves, byte for byte,
 * after clean runs and after runs made to fail at a chosen point. Expected contents come from
 * goodRun, one clean run shared by the tests, and errorOf turns a FileError into text that can be
 * compared. The failure cases also pin the order of the work: inversion tables and palette, then
 * "map", then "mapodd", then the codes, then "tex". Size limits, links, modes and user ids are
 * exercised on POSIX only.
 */
#include "bytesink.h"
#include "failing_close.h"
#ifndef _WIN32
#include "child.h"
#include "filesize_limit.h"
#endif
#include "mapfiles.h"
#include "startup.h"
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testing_support;

namespace {

// Each call makes a new state with just the credits filled in, so nothing that one run computes
// can reach the next.
std::unique_ptr<TableState> loadedState() {
    auto state = std::make_unique<TableState>();
    state->credits = bitmapOf(asymmetricCredits());
    return state;
}

// The three files as a run without faults writes them.
struct GoodRun {
    // The members are initialised before this body runs, so the scratch directory already exists.
    // The contents are kept in strings, and later comparisons need no file access on this side.
    GoodRun() {
        auto state = loadedState();
        buildTables(*state, scratch.path());
        map = readBytes(scratch / "map");
        odd = readBytes(scratch / "mapodd");
        tex = readBytes(scratch / "tex");
    }
    ScratchDir scratch;
    std::string map, odd, tex;
};

// The run happens on the first call and its result lives until the program ends, so references to
// its strings, like those in the writers table below, stay valid.
const GoodRun& goodRun() {
    static const GoodRun run;
    return run;
}

// An empty result means that the step finished, so a failure that does not happen shows up as a
// mismatch with the expected text. Exceptions of other types pass through to the test framework.
std::string errorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const FileError& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(StartupTables, WritesTheThreeFilesIdenticallyEveryRun) {
    const GoodRun& first = goodRun();
    // The sizes are 32256, 16128 and 32768 bytes. They are asserted first because two runs that
    // both wrote nothing would also compare equal.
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
    // At 100000 bytes the old files are longer than the largest new one, 32768 bytes, so a write
    // that did not truncate would leave a tail of "x".
    for (const char* name : {"map", "mapodd", "tex"})
        writeBytes(scratch / name, std::string(100000, static_cast<char>('x')));
    auto state = loadedState();
    buildTables(*state, scratch.path());
    EXPECT_EQ(readBytes(scratch / "map"), goodRun().map);
    EXPECT_EQ(readBytes(scratch / "mapodd"), goodRun().odd);
    EXPECT_EQ(readBytes(scratch / "tex"), goodRun().tex);
}

#ifndef _WIN32 // file-size limits are POSIX
// Each writer, cut off at several offsets: exactly the bytes before the cut stay.
TEST(TableFiles, WriteFailureKeepsTheBytesBefore) {
    // One full run fills the inversion tables and the codes; after it the three writers are called
    // singly with that state.
    ScratchDir built;
    const auto state = loadedState();
    buildTables(*state, built.path());
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const std::string& complete;
    } writers[] = {
        {"map", [&](const auto& f) { writeMapFile(state->inversion, f); }, goodRun().map},
        {"mapodd", [&](const auto& f) { writeOddMapFile(state->inversion, f); }, goodRun().odd},
        {"tex", [&](const auto& f) { writePixelPairFile(state->codes, f); }, goodRun().tex},
    };
    for (const auto& writer : writers) {
        const std::size_t size = writer.complete.size();
        // The last cut leaves out a single byte, for "map" at 32255 of 32256, so a short write at
        // the very end has to be noticed too.
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, size - 1}) {
            SCOPED_TRACE(testing::Message() << writer.name << " cut at " << cut);
            ScratchDir scratch;
            const auto file = scratch / writer.name;
            std::string error;
            {
                FileSizeLimit limit(static_cast<rlim_t>(cut));
                error = errorOf([&] { writer.write(file); });
            }
            EXPECT_EQ(error, '"' + file.string() + "\": File too large");
            EXPECT_EQ(readBytes(file), writer.complete.substr(0, cut));
        }
    }
}
#endif

TEST(TableFiles, CreateFailureNamesTheFile) {
    ScratchDir scratch;
    const auto missingDir = scratch / "gone";
    // Zeroed tables are enough here, as nothing can be created inside a directory that does not
    // exist.
    InversionTables tables{};
    EXPECT_EQ(errorOf([&] { writeMapFile(tables, missingDir / "map"); }),
              '"' + (missingDir / "map").string() + "\": No such file or directory");
}

#ifndef _WIN32 // file-size limits are POSIX
// What a failing step leaves behind: earlier steps keep their effect, later ones never run,
// and files of an earlier run that the failed run did not reach stay as they were.
TEST(StartupTables, FailureLeavesEarlierStepsAndOldFiles) {
    const std::string old("from an earlier run");
    const struct {
        const char* name;
        // A limit of 144 * 224 = 32256 lets "map" end exactly on it and "mapodd" stay below, so
        // the first file to hit it is "tex", 512 bytes before its end.
        rlim_t limit;        // file size limit for the run
        bool oddIsDirectory; // "mapodd" cannot be created
        int failingClose;    // which close fails with EIO: 0 "map", 1 "mapodd", 2 "tex", -1 none
        const char* failing;
        // From 0 up, the number of leading bytes of the good file that must be there.
        long long mapBytes, oddBytes, texBytes; // -1: the earlier run's file is left alone
        // The codes are filled in after "mapodd" is complete, so this is true just for the cases
        // that fail in "tex".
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
            // The old file has to go first, since a directory cannot be created under a name that
            // is taken.
            std::filesystem::remove(scratch / "mapodd");
            std::filesystem::create_directory(scratch / "mapodd");
        }
        auto state = loadedState();
        std::string error;
        {
            // The old files and the state are prepared before this block, so the limit and the
            // failing close are set up around buildTables alone.
            FileSizeLimit limit(k.limit);
            std::optional<FailingClose> closing;
            if (k.failingClose >= 0)
                closing.emplace(k.failingClose);
            error = errorOf([&] { buildTables(*state, scratch.path()); });
        }
        // rfind with position 0 tests for a prefix: the quoted path must open the message, while
        // the reason after it differs from case to case.
        EXPECT_EQ(error.rfind('"' + (scratch / k.failing).string() + "\": ", 0), 0u) << error;
        if (k.failingClose >= 0) {
            EXPECT_EQ(error, '"' + (scratch / k.failing).string() + "\": Input/output error");
        }

        const auto expectFile = [&](const char* name, long long bytes, const std::string& good) {
            // A directory has no bytes to read back, so this name is left out when it stands in
            // for the file.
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
        // Texel (0, 1) takes ink (2*0 + 3*1 + 0) % 7 = 3 of asymmetricTexel, which is 0xAAAAFF.
        EXPECT_EQ(state->palette[0][1], 0xAAAAFFu);
        EXPECT_EQ(state->codes[0][0], k.codesDerived ? 1 : 0);
    }
}
#endif

#ifndef _WIN32 // symbolic links and modes are POSIX
// Table files are written through their names: what users keep in the file system stays.
TEST(TableFiles, WrittenThroughLinksKeepingModeAndNothingBeside) {
    // The second directory holds the far ends of both links, so that the listing of the first one
    // at the end shows just what the run put there.
    ScratchDir scratch, elsewhere;
    writeBytes(elsewhere / "target-map", std::string("old"));
    std::filesystem::create_symlink(elsewhere / "target-map", scratch / "map");
    writeBytes(scratch / "tex", std::string("old"));
    std::filesystem::create_hard_link(scratch / "tex", elsewhere / "tex-link");
    writeBytes(scratch / "mapodd", std::string("old"));
    ASSERT_EQ(::chmod((scratch / "mapodd").c_str(), 0600), 0);

    auto state = loadedState();
    buildTables(*state, scratch.path());

    EXPECT_TRUE(std::filesystem::is_symlink(scratch / "map"));
    EXPECT_EQ(readBytes(elsewhere / "target-map"), goodRun().map);
    EXPECT_EQ(readBytes(elsewhere / "tex-link"), goodRun().tex);
    // Equal contents alone would not prove this: both names must still lead to one file, which a
    // writer that renames a new file into place would break.
    EXPECT_TRUE(std::filesystem::equivalent(scratch / "tex", elsewhere / "tex-link"));
    struct stat info {};
    ASSERT_EQ(::stat((scratch / "mapodd").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"map", "mapodd", "tex"}));
}
#endif

#ifndef _WIN32 // the umask is POSIX
// New files are created 0666 less the umask, whatever the umask.
TEST(TableFiles, CreatedWithTheUmaskApplied) {
    for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{027}}) {
        SCOPED_TRACE(umask);
        ScratchDir scratch;
        // The umask belongs to the whole process. It is set after the scratch directory exists and
        // put back before the ASSERT below, which may leave the test early.
        const mode_t previous = ::umask(umask);
        auto state = loadedState();
        buildTables(*state, scratch.path());
        ::umask(previous);
        for (const char* name : {"map", "mapodd", "tex"}) {
            struct stat info {};
            ASSERT_EQ(::stat((scratch / name).c_str(), &info), 0);
            // With umask 027 the result is 0666 & ~027 = 0640: the group loses write, others lose
            // everything.
            EXPECT_EQ(info.st_mode & 07777, 0666u & ~umask) << name;
        }
    }
}
#endif

#ifndef _WIN32 // user ids are POSIX
// Run as the file's unprivileged owner, even when the tests run as root.
TEST(TableFiles, ReadOnlyFileFailsAndKeepsItsBytes) {
    ScratchDir scratch;
    writeBytes(scratch / "map", std::string("kept"));
    // Root may write despite mode 0444, so the refusal can be seen only from a process without
    // that privilege.
    ASSERT_EQ(::chmod((scratch / "map").c_str(), 0444), 0);
    giveToUnprivileged(scratch.path());
    const ChildOutcome run = inChild(
        [&] {
            auto state = loadedState();
            return errorOf([&] { buildTables(*state, scratch.path()); });
        },
        std::chrono::seconds(20), true);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.result, '"' + (scratch / "map").string() + "\": Permission denied");
    EXPECT_EQ(readBytes(scratch / "map"), std::string("kept"));
    // The run stopped at the first file, so neither "mapodd" nor "tex" was created.
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"map"});
}
#endif
