#include "bytesink.h"
#include "filesize_limit.h"
#include "mapfiles.h"
#include "startup.h"
#include "support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

std::unique_ptr<TableState> loadedState() {
    auto state = std::make_unique<TableState>();
    state->credits = asymmetricCredits();
    return state;
}

// The three files as a run without faults writes them.
struct GoodRun {
    GoodRun() {
        auto state = loadedState();
        buildTables(*state, scratch.path());
        map = readBytes(scratch / "map");
        odd = readBytes(scratch / "mapodd");
        tex = readBytes(scratch / "tex");
    }
    ScratchDir scratch;
    QByteArray map, odd, tex;
};

const GoodRun& goodRun() {
    static const GoodRun run;
    return run;
}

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
        writeBytes(scratch / name, QByteArray(100000, 'x'));
    auto state = loadedState();
    buildTables(*state, scratch.path());
    EXPECT_EQ(readBytes(scratch / "map"), goodRun().map);
    EXPECT_EQ(readBytes(scratch / "mapodd"), goodRun().odd);
    EXPECT_EQ(readBytes(scratch / "tex"), goodRun().tex);
}

// Each writer, cut off at several offsets: exactly the bytes before the cut stay.
TEST(TableFiles, WriteFailureKeepsTheBytesBefore) {
    ScratchDir built;
    const auto state = loadedState();
    buildTables(*state, built.path());
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const QByteArray& complete;
    } writers[] = {
        {"map", [&](const auto& f) { writeMapFile(state->inversion, f); }, goodRun().map},
        {"mapodd", [&](const auto& f) { writeOddMapFile(state->inversion, f); }, goodRun().odd},
        {"tex", [&](const auto& f) { writePixelPairFile(state->codes, f); }, goodRun().tex},
    };
    for (const auto& writer : writers) {
        const qsizetype size = writer.complete.size();
        for (qsizetype cut : {qsizetype{0}, qsizetype{1}, qsizetype{4096}, size - 1}) {
            SCOPED_TRACE(testing::Message() << writer.name << " cut at " << cut);
            ScratchDir scratch;
            const auto file = scratch / writer.name;
            std::string error;
            {
                FileSizeLimit limit(static_cast<rlim_t>(cut));
                error = errorOf([&] { writer.write(file); });
            }
            EXPECT_EQ(error, '"' + file.string() + "\": File too large");
            EXPECT_EQ(readBytes(file), writer.complete.left(cut));
        }
    }
}

TEST(TableFiles, CreateFailureNamesTheFile) {
    ScratchDir scratch;
    const auto missingDir = scratch / "gone";
    InversionTables tables{};
    EXPECT_EQ(errorOf([&] { writeMapFile(tables, missingDir / "map"); }),
              '"' + (missingDir / "map").string() + "\": No such file or directory");
}

// What a failing step leaves behind: earlier steps keep their effect, later ones never run,
// and files of an earlier run that the failed run did not reach stay as they were.
TEST(StartupTables, FailureLeavesEarlierStepsAndOldFiles) {
    const QByteArray old("from an earlier run");
    const struct {
        const char* name;
        rlim_t limit;        // file size limit for the run
        bool oddIsDirectory; // "mapodd" cannot be created
        const char* failing;
        qsizetype mapBytes, oddBytes, texBytes; // -1: the earlier run's file is left alone
        bool codesDerived;
    } cases[] = {
        {"map cut at 0", 0, false, "map", 0, -1, -1, false},
        {"map cut at 1", 1, false, "map", 1, -1, -1, false},
        {"map cut at 4096", 4096, false, "map", 4096, -1, -1, false},
        {"map cut at its last byte", 144 * 224 - 1, false, "map", 144 * 224 - 1, -1, -1, false},
        {"mapodd not creatable", RLIM_INFINITY, true, "mapodd", 144 * 224, -1, -1, false},
        {"tex cut past the map's size", 144 * 224, false, "tex", 144 * 224, 144 * 112, 144 * 224,
         true},
        {"tex cut at its last byte", 128 * 256 - 1, false, "tex", 144 * 224, 144 * 112,
         128 * 256 - 1, true},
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
            error = errorOf([&] { buildTables(*state, scratch.path()); });
        }
        EXPECT_EQ(error.rfind('"' + (scratch / k.failing).string() + "\": ", 0), 0u) << error;

        const auto expectFile = [&](const char* name, qsizetype bytes, const QByteArray& good) {
            if (k.oddIsDirectory && std::string(name) == "mapodd")
                return;
            EXPECT_EQ(readBytes(scratch / name), bytes < 0 ? old : good.left(bytes)) << name;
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
