// Table files reach the disk through the byte sink: written through their names, every failure
// named with the system's reason, and the bytes before a failure kept.

#include "bytesink.h"
#include "mapfiles.h"
#include "table_runs.h"
#ifndef _WIN32
#include "child.h"
#include "filesize_limit.h"
#endif

#include <functional>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace testing_support;

#ifndef _WIN32 // file-size limits are POSIX
// Each writer, cut off at several offsets: exactly the bytes before the cut stay.
TEST(TableFiles, WriteFailureKeepsTheBytesBefore) {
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
    InversionTables tables{};
    EXPECT_EQ(errorOf([&] { writeMapFile(tables, missingDir / "map"); }),
              '"' + (missingDir / "map").string() + "\": No such file or directory");
}

#ifndef _WIN32 // symbolic links and modes are POSIX
// Table files are written through their names: what users keep in the file system stays.
TEST(TableFiles, WrittenThroughLinksKeepingModeAndNothingBeside) {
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
        const mode_t previous = ::umask(umask);
        auto state = loadedState();
        buildTables(*state, scratch.path());
        ::umask(previous);
        for (const char* name : {"map", "mapodd", "tex"}) {
            struct stat info {};
            ASSERT_EQ(::stat((scratch / name).c_str(), &info), 0);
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
    EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"map"});
}
#endif

// Pieces of every size reach the file in the order put: none, one byte, pieces that fill the
// buffer exactly, and pieces larger than it, which go straight to the file.
TEST(ByteSinkOrder, PiecesOfEverySizeInTheOrderPut) {
    const std::size_t sizes[] = {0, 1, 32767, 0, 1, 32768, 70000, 5, 0};
    ScratchDir dir;
    std::string expected;
    {
        ByteSink sink(dir / "pieces");
        std::uint8_t next = 0;
        for (const std::size_t size : sizes) {
            std::vector<std::uint8_t> piece(size);
            for (std::uint8_t& byte : piece)
                byte = next++;
            sink.put(size == 0 ? std::span<const std::uint8_t>() : std::span(piece));
            expected.append(piece.begin(), piece.end());
        }
        sink.close();
    }
    EXPECT_TRUE(readBytes(dir / "pieces") == expected);
    EXPECT_EQ(readBytes(dir / "pieces").size(), expected.size());
}
