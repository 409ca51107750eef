/*
 * Runs the invmap-tables program as a child process and checks its exit code, its output and the
 * files it leaves. Each test works in a ScratchDir, where placeCredits puts credits3.bmp if the
 * case needs one, and starts the binary in that folder. The files are compared with expectedFiles,
 * which holds the output of buildTables called in this process on the same picture. The later
 * tests make things go wrong on purpose: a full device, a file-size limit, a failing close and a
 * kill at a random moment. They rely on Linux facilities such as /dev/full, prlimit and
 * LD_PRELOAD.
 */
#include "startup.h"
#include "support.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace testing_support;

namespace {

struct Finished {
    int exitCode;
    QByteArray out, err;
};

// Exit code -1 marks a child that crashed or was killed by a signal, so it can't be mistaken for
// the codes 0, 1 and 2 that the tests expect. When standardOutput names a file, the child's output
// goes there and `out` comes back empty.
Finished runProgram(const ScratchDir& dir, const QString& program, const QStringList& arguments,
                    const QString& standardOutput = {}) {
    QProcess process;
    // The folder and the redirection have to be set before start, since they take effect when the
    // child is launched.
    process.setWorkingDirectory(dir.dir.path());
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
    // The picture has the same 448 by 320 size as the one placeCredits writes, so the program and
    // this in-process run start from equal input.
    ExpectedFiles() {
        TableState state;
        state.credits = bitmapOf(asymmetricCredits(448, 320));
        buildTables(state, dir.path());
    }
    // The file is read from disk at each call, so the scratch folder has to live as long as the
    // object; expectedFiles keeps both until the program ends.
    QByteArray operator[](const char* name) const { return readBytes(dir / name); }
    ScratchDir dir;
};

const ExpectedFiles& expectedFiles() {
    static const ExpectedFiles files;
    return files;
}

void placeCredits(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    writeBytes(dir / "credits3.bmp", bitmapBytes(asymmetricCredits(448, 320)));
}

} // namespace

TEST(TablesCommand, WritesTheSameFilesAsTheWindow) {
    // No arguments are given, so the program has to find credits3.bmp in its working directory and
    // write beside it.
    ScratchDir dir;
    placeCredits(dir.path());
    const Finished run = runTables(dir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, QByteArray());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readBytes(dir / name), expectedFiles()[name]) << name;
}

// Every command line and what comes of it. '@' in an expected text stands for the scratch
// directory the command runs in.
TEST(TablesCommand, ArgumentsAndOutcomes) {
    // What the folder holds before the run: a good image, nothing, a two-byte file in the image's
    // place, a good image in the subfolder art, or a good image plus a folder named tex where the
    // file should go.
    enum Setup { Credits, NoCredits, BadCredits, CreditsInArt, TexBlocked };
    const struct {
        QStringList arguments;
        Setup setup;
        int exitCode;
        const char* out;      // the start of standard output
        const char* err;      // the start of standard error
        const char* tablesIn; // where map, mapodd and tex appear; null: nowhere
    } cases[] = {
        {{}, Credits, 0, "", "", "."},
        {{"--help"}, Credits, 0, "usage: invmap-tables", "", nullptr},
        {{"--version"}, Credits, 0, "invmap-tables 1.", "", nullptr},
        {{"--help", "extra"}, Credits, 2, "", "invmap-tables: --help goes alone\nusage:", nullptr},
        {{"art", "--help"}, CreditsInArt, 2, "", "invmap-tables: --help goes alone", nullptr},
        {{"--version", "--help"}, Credits, 2, "", "invmap-tables: --version goes alone", nullptr},
        {{"--preview", "p.gif", "--version"},
         Credits,
         2,
         "",
         "invmap-tables: --version goes",
         nullptr},
        {{"--fast"}, Credits, 2, "", "invmap-tables: unexpected \"--fast\"\nusage:", nullptr},
        {{"art", "art"}, CreditsInArt, 2, "", "invmap-tables: unexpected \"art\"", nullptr},
        {{"art"}, CreditsInArt, 0, "", "", "art"},
        {{"art/"}, CreditsInArt, 0, "", "", "art"},
        {{"art/credits3.bmp"}, CreditsInArt, 0, "", "", "art"},
        {{"@/art"}, CreditsInArt, 0, "", "", "art"},
        {{"credits3.bmp"}, Credits, 0, "", "", "."},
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
         "invmap-tables: \"credits3.bmp/x\": Not a folder or a credits3.bmp\n",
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
        {{"--preview"}, Credits, 2, "", "invmap-tables: --preview needs a value\nusage:", nullptr},
        {{"--preview", "p.jpg"},
         Credits,
         2,
         "",
         "invmap-tables: the preview file must end in .gif or .png: \"p.jpg\"",
         nullptr},
        {{"--preview", ".gif"},
         Credits,
         2,
         "",
         "invmap-tables: the preview file must end",
         nullptr},
        {{"--frames", "5"},
         Credits,
         2,
         "",
         "invmap-tables: --frames, --first and --scale go with",
         nullptr},
        {{"--preview", "p.gif", "--frames", "0"},
         Credits,
         2,
         "",
         "invmap-tables: --frames takes a whole number from 1 to 100000, not \"0\"",
         nullptr},
        {{"--preview", "p.gif", "--frames", "12x"},
         Credits,
         2,
         "",
         "invmap-tables: --frames takes",
         nullptr},
        {{"--preview", "p.gif", "--frames", ""},
         Credits,
         2,
         "",
         "invmap-tables: --frames takes",
         nullptr},
        {{"--preview", "p.gif", "--scale", "9"},
         Credits,
         2,
         "",
         "invmap-tables: --scale takes a whole number from 1 to 8, not \"9\"",
         nullptr},
        {{"--preview", "p.gif", "--scale", "0"},
         Credits,
         2,
         "",
         "invmap-tables: --scale takes",
         nullptr},
        {{"--preview", "p.gif", "--first", "2147483648"},
         Credits,
         2,
         "",
         "invmap-tables: --first takes a whole number from -2147483648 to 2147483647",
         nullptr},
        {{"--preview", "p.png", "--frames", "3"},
         Credits,
         2,
         "",
         "invmap-tables: --frames goes with a .gif preview",
         nullptr},
        {{"--preview", "p.gif", "--frames", "3", "--first", "-2147483648", "--scale", "2"},
         Credits,
         0,
         "",
         "",
         "."},
        {{"--preview", "p.png", "--first", "24"}, Credits, 0, "", "", "."},
        {{"--preview", "gone/p.gif"},
         Credits,
         1,
         "",
         "invmap-tables: \"gone/p.gif\": No such file or directory\n",
         "."},
        {{"--preview", "p.gif"}, NoCredits, 1, "", "invmap-tables: \"credits3.bmp\"", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.arguments.join(QLatin1Char(' ')).toStdString());
        ScratchDir dir;
        const QString here = dir.dir.path();
        QStringList arguments = k.arguments;
        // The table is const, so '@' is replaced in a copy: "@/art" becomes an absolute path into
        // this case's scratch folder.
        for (QString& a : arguments)
            a.replace(QLatin1Char('@'), here);
        if (k.setup == Credits || k.setup == TexBlocked)
            placeCredits(dir.path());
        if (k.setup == CreditsInArt)
            placeCredits(dir / "art");
        // Two bytes give the bitmap signature and nothing more, which leads to the "header is cut
        // short" message.
        if (k.setup == BadCredits)
            writeBytes(dir / "credits3.bmp", QByteArray("BM"));
        if (k.setup == TexBlocked)
            std::filesystem::create_directory(dir / "tex");

        const Finished run = runTables(dir, arguments);
        EXPECT_EQ(run.exitCode, k.exitCode);
        EXPECT_TRUE(run.out.startsWith(k.out)) << run.out.toStdString();
        const std::string err =
            QString::fromUtf8(k.err).replace(QLatin1Char('@'), here).toStdString();
        EXPECT_EQ(run.err.toStdString().substr(0, err.size()), err);
        // An empty expected text would match any output as a prefix, so in that case standard
        // error must really be empty.
        if (err.empty()) {
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        }
        // Both folders are checked, so files written to the wrong place are caught: for "art" they
        // must exist in art and be absent from the working folder.
        for (const char* where : {".", "art"}) {
            const bool expected = k.tablesIn && std::string(k.tablesIn) == where;
            // Here tex exists as a folder while tablesIn is null, so the check for absence would
            // fail.
            if (k.setup == TexBlocked)
                continue;
            for (const char* name : {"map", "mapodd", "tex"}) {
                const auto file = dir.path() / where / name;
                EXPECT_EQ(std::filesystem::exists(file), expected) << where << "/" << name;
                if (expected) {
                    EXPECT_EQ(readBytes(file), expectedFiles()[name]) << where << "/" << name;
                }
            }
        }
    }
}

TEST(TablesCommand, UnwritableStandardOutputIsAFailure) {
    ScratchDir dir;
    // Writes to /dev/full fail for lack of space, so the program has to notice that its text was
    // not delivered. No credits image is placed, since neither option gets as far as building
    // tables.
    for (const char* option : {"--help", "--version"}) {
        const Finished run = runTables(dir, {QLatin1String(option)}, QStringLiteral("/dev/full"));
        EXPECT_EQ(run.exitCode, 1) << option;
        EXPECT_EQ(run.err.toStdString(),
                  "invmap-tables: cannot write to standard output: No space left on device\n")
            << option;
    }
}

// Under a file-size limit the write that crosses it fails like any other write.
TEST(TablesCommand, FileSizeLimitIsReportedNotFatal) {
    ScratchDir dir;
    placeCredits(dir.path());
    // prlimit sets the limit and then becomes the program, so the exit code seen here is the
    // program's own. A write past the limit also raises SIGXFSZ, whose default action kills the
    // process; the expected code is 1, not the -1 that runProgram gives for a killed child.
    const Finished run =
        runProgram(dir, QStringLiteral("prlimit"),
                   {QStringLiteral("--fsize=20000"), QStringLiteral(INVMAP_TABLES_BINARY)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.toStdString(), "invmap-tables: \"map\": File too large\n");
    // The bytes up to the limit stay on disk, and the failure ends the run before mapodd is
    // created.
    EXPECT_EQ(readBytes(dir / "map"), expectedFiles()["map"].left(20000));
    EXPECT_FALSE(std::filesystem::exists(dir / "mapodd"));
}

// A close that fails is a failure like any other: reported, and the sequence stops there.
TEST(TablesCommand, FailedCloseIsReported) {
    const struct {
        const char* file;
        // Files are written in the order map, mapodd, tex, so tex exists after a failed close only
        // when tex itself was the file.
        bool texWritten;
    } cases[] = {{"map", false}, {"mapodd", false}, {"tex", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        ScratchDir dir;
        placeCredits(dir.path());
        QProcess process;
        // The child gets the whole current environment plus the additions below.
        // setProcessEnvironment takes a copy, so each insert has to come before it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAIL_CLOSE_LIBRARY));
        environment.insert(QStringLiteral("INVMAP_FAIL_CLOSE"), QLatin1String(k.file));
        // A sanitizer's runtime would otherwise insist on coming before the preloaded library.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":verify_asan_link_order=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.dir.path());
        process.start(QStringLiteral(INVMAP_TABLES_BINARY), {});
        process.waitForFinished(20000);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  "invmap-tables: \"" + std::string(k.file) + "\": Input/output error\n");
        EXPECT_EQ(readBytes(dir / k.file), expectedFiles()[k.file]) << "every byte was written";
        EXPECT_EQ(std::filesystem::exists(dir / "tex"), k.texWritten);
    }
}

// However a run is cut off, each file holds a prefix of its bytes and nothing else appears.
TEST(TablesCommand, KilledRunsLeaveOnlyPrefixes) {
    ScratchDir dir;
    placeCredits(dir.path());
    // A fixed seed repeats the same delays, from 0 to 4000 microseconds, though where each kill
    // lands still depends on the machine.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int run = 0; run < 60; ++run) {
        QProcess process;
        process.setWorkingDirectory(dir.dir.path());
        process.start(QStringLiteral(INVMAP_TABLES_BINARY), {});
        // Waiting for the start makes sure that there is a process to kill, and the delay counts
        // from that moment.
        ASSERT_TRUE(process.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(delay(random)));
        process.kill();
        process.waitForFinished();
        // Files from earlier runs stay in the folder, so a run may find whole files to overwrite.
        // A missing, empty or complete file passes, since the loop visits what exists and both the
        // empty and the full content are prefixes.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(name == "credits3.bmp" || name == "map" || name == "mapodd" ||
                        name == "tex")
                << "stray file " << name;
            if (name != "credits3.bmp") {
                const QByteArray bytes = readBytes(entry.path());
                ASSERT_TRUE(expectedFiles()[name.c_str()].startsWith(bytes))
                    << name << " is not a prefix of its bytes after run " << run;
            }
        }
    }
}
