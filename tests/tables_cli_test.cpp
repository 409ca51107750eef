#include "startup.h"
#include "support.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct Finished {
    int exitCode;
    QByteArray out, err;
};

Finished runTables(const ScratchDir& dir, const QStringList& arguments = {}) {
    QProcess program;
    program.setWorkingDirectory(dir.dir.path());
    program.start(QStringLiteral(INVMAP_TABLES_BINARY), arguments);
    program.waitForFinished(20000);
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

} // namespace

TEST(TablesCommand, WritesTheSameFilesAsTheWindow) {
    ScratchDir dir, expected;
    const QImage credits = asymmetricCredits(448, 320);
    writeBytes(dir / "credits3.bmp", bitmapBytes(credits));
    const Finished run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
    TableState state;
    state.credits = credits;
    buildTables(state, expected.path());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readBytes(dir / name), readBytes(expected / name)) << name;
}

TEST(TablesCommand, ReportsFailuresOnStandardError) {
    const struct {
        const char* name;
        QByteArray credits;
        const char* blocked;
        const char* error;
        bool mapWritten;
    } cases[] = {
        {"missing image",
         {},
         nullptr,
         "invmap-tables: \"credits3.bmp\": No such file or directory\n",
         false},
        {"invalid image", "BM", nullptr,
         "invmap-tables: \"credits3.bmp\": Bitmap image is not valid\n", false},
        {"tex not creatable", bitmapBytes(asymmetricCredits()), "tex",
         "invmap-tables: \"tex\": Is a directory\n", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ScratchDir dir;
        if (!k.credits.isEmpty())
            writeBytes(dir / "credits3.bmp", k.credits);
        if (k.blocked)
            std::filesystem::create_directory(dir / k.blocked);
        const Finished run = runTables(dir);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), k.error);
        EXPECT_EQ(std::filesystem::exists(dir / "map"), k.mapWritten);
    }
}

TEST(TablesCommand, HelpVersionAndNothingElse) {
    ScratchDir dir;
    const Finished help = runTables(dir, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: invmap-tables"));
    const Finished version = runTables(dir, {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("invmap-tables 1."));
    const Finished unknown = runTables(dir, {QStringLiteral("--fast")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.startsWith("usage: invmap-tables"));
    EXPECT_FALSE(std::filesystem::exists(dir / "map"));
}
