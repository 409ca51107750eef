// invmap as a process: started as a user or a desktop starts it, with and without a display.

#include "window_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace testing_support;

namespace {

struct Ran {
    int exitCode; // -1: did not exit normally
    QByteArray err;
};

// Runs a program with the environment changed as given ("NAME" alone removes NAME).
Ran runWith(const QString& program, const QStringList& arguments, const QStringList& environment,
            const QString& directory) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            env.remove(entry);
        else
            env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// Waits, for 20 s at the most, until `file` holds `bytes` bytes: the program has written it.
void waitUntilHolds(const std::filesystem::path& file, std::uintmax_t bytes) {
    QElapsedTimer waited;
    waited.start();
    while (!(std::filesystem::exists(file) && std::filesystem::file_size(file) == bytes) &&
           waited.elapsed() < 20000)
        QThread::msleep(10);
}

// Starts invmap offscreen and waits until `file` in `dir` holds `bytes`; the process is left
// running for the caller to look at.
void startUntil(QProcess& program, const QStringList& arguments, const std::filesystem::path& file,
                std::uintmax_t bytes, const QString& directory) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(directory);
    program.start(arguments.front(), arguments.mid(1));
    ASSERT_TRUE(program.waitForStarted(10000));
    waitUntilHolds(file, bytes);
    QThread::msleep(100);
}

// The environment of a session without a display, where Qt would connect to X.
QProcessEnvironment withoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

} // namespace

// --help and --version print their text and exit without a window, so without a display.
TEST(InvmapCommand, HelpAndVersionNeedNoDisplay) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(QStringLiteral(INVMAP_BINARY), {QLatin1String(option)});
        process.waitForFinished(20000);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError(), QByteArray());
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (std::string(option) == "--help") {
            EXPECT_TRUE(out.startsWith(QStringLiteral("Usage: invmap [OPTION]... [DIR | FILE]\n")));
            for (const char* named : {"DIR", "F5", "Ctrl+O", "invmap-tables"})
                EXPECT_TRUE(out.contains(QLatin1String(named))) << named;
        } else {
            EXPECT_TRUE(out.startsWith(QStringLiteral("invmap 1.")));
            EXPECT_TRUE(out.contains(QStringLiteral("\nCopyright 2026 the invmap developers\n")));
            EXPECT_TRUE(out.contains(QStringLiteral("\nLicense: MIT")));
        }
    }
}

// "--" ends the options: a "--help" after it is the folder operand, and no help is printed.
TEST(InvmapCommand, HelpAfterTheEndOfOptionsIsAnOperand) {
    std::string words[] = {"invmap", "--", "--help"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
    EXPECT_EQ(informationAsked(3, argv), nullptr);
}

// The same rule as invmap-tables': unambiguous abbreviations are the option, the toolkit's own
// options and operands pass, and the first wrong option wins.
TEST(InvmapCommand, TheFirstProblemWinsAndAbbreviationsWork) {
    const struct {
        std::vector<std::string> words;
        const char* asked;
    } cases[] = {
        {{"--help"}, invmapHelp().c_str()},
        {{"--he"}, invmapHelp().c_str()},
        {{"--vers"}, InvmapVersion},
        {{"-platform", "offscreen", "art", "--version"}, InvmapVersion},
        {{"--version", "--bogus"}, InvmapVersion},
        {{"--bogus", "--help"}, nullptr},
        {{"--help=x"}, nullptr},
        {{"--", "--help"}, nullptr},
        {{"art"}, nullptr},
    };
    for (auto k : cases) {
        std::vector<char*> argv{const_cast<char*>("invmap")};
        for (std::string& word : k.words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        EXPECT_EQ(informationAsked(static_cast<int>(argv.size()) - 1, argv.data()), k.asked)
            << k.words.front();
    }
}

// A command line invmap does not take is told on standard error, as GNU's tools tell it, and
// no window opens: exit status 2.
TEST(InvmapCommand, ACommandLineItDoesNotTakeOpensNoWindow) {
    const struct {
        QStringList arguments;
        const char* problem;
    } cases[] = {
        {{QStringLiteral("--frobnicate")}, "unrecognized option '--frobnicate'"},
        {{QStringLiteral("a"), QStringLiteral("b")}, "extra operand 'b'"},
        {{QStringLiteral("a"), QStringLiteral("--fast"), QStringLiteral("b")},
         "unrecognized option '--fast'"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.problem);
        ScratchDir dir;
        writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits()));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(qPath(dir));
        process.start(QStringLiteral(INVMAP_BINARY), k.arguments);
        ASSERT_TRUE(process.waitForFinished(20000)) << "a window opened";
        EXPECT_EQ(process.exitCode(), 2);
        // After whatever the toolkit said while it started.
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_TRUE(err.ends_with("\ninvmap: " + std::string(k.problem) +
                                  "\nTry 'invmap --help' for more information.\n") ||
                    err.starts_with("invmap: " + std::string(k.problem) + "\nTry"))
            << err;
        EXPECT_FALSE(std::filesystem::exists(dir / "map")) << "nothing written";
    }
}

// Without a display a wrong long option is still a usage error, exit 2, not "no usable display".
TEST(InvmapCommand, AWrongLongOptionNeedsNoDisplay) {
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(INVMAP_BINARY), {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError(),
              QByteArray("invmap: unrecognized option '--frobnicate'\n"
                         "Try 'invmap --help' for more information.\n"));
}

// --help and --version fail like any other write when their text cannot be written.
TEST(InvmapCommand, UnwritableStandardOutputIsAFailure) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        QProcess process;
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(QStringLiteral(INVMAP_BINARY), {QLatin1String(option)});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_EQ(process.readAllStandardError().toStdString(),
                  "invmap: cannot write to standard output: No space left on device\n");
    }
}

// The real program, started offscreen in a directory holding a credits image, writes the
// same three files as the table code does in-process.
TEST(InvmapProgram, WritesTheThreeFiles) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    QProcess program;
    program.setWorkingDirectory(qPath(dir.scratch));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(INVMAP_BINARY), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    waitUntilHolds(dir / "tex", 128 * 256);
    QThread::msleep(50); // let the last close finish
    EXPECT_EQ(program.state(), QProcess::Running) << "the window should stay open";
    program.kill();
    program.waitForFinished();

    ScratchDir expected;
    TableState state;
    state.credits = bitmapOf(asymmetricCredits(448, 320));
    buildTables(state, expected.path());
    for (const char* name : {"map", "mapodd", "tex"})
        EXPECT_EQ(readQBytes(dir / name), readQBytes(expected / name)) << name;
}

// A name the file system holds in bytes that are no UTF-8, as an old archive leaves them, is
// read as it is: the name reaches invmap as exec gives it, never decoded and encoded again.
TEST(InvmapProgram, ReadsANameInAnyBytes) {
    ScratchDir dir;
    const std::string name = "caf\xe9.bmp"; // Latin-1
    writeBytes(dir / name, qBitmapBytes(Picture{64, 64, std::vector<Rgb32>(64 * 64, 0xFF000000)}));
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.path().c_str()) == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            std::string program = INVMAP_BINARY, operand = name;
            char* argv[] = {program.data(), operand.data(), nullptr};
            execv(program.c_str(), argv);
        }
        _exit(127);
    }
    waitUntilHolds(dir / "tex", 128 * 256);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(readQBytes(dir / "tex"), QByteArray(128 * 256, 9));
}

// Without a display, one line says so and names the way to write the tables without one.
TEST(InvmapProgram, NoDisplayIsOneLineAndExitOne) {
    ScratchDir dir;
    const QStringList noDisplay[] = {
        {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
         QStringLiteral("QT_QPA_PLATFORM")},
        {QStringLiteral("DISPLAY=:4711"), QStringLiteral("WAYLAND_DISPLAY"),
         QStringLiteral("QT_QPA_PLATFORM=xcb")},
    };
    for (const QStringList& environment : noDisplay) {
        SCOPED_TRACE(environment.join(QLatin1Char(' ')).toStdString());
        const Ran run = runWith(QStringLiteral(INVMAP_BINARY), {}, environment, qPath(dir));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith("invmap: no usable display")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("invmap-tables")) << run.err.toStdString();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no core file, no tables";
    }
}

// What Qt says while connecting to the display is held back, then replayed once connected;
// after that its messages go straight to standard error.
TEST(InvmapProgram, QtMessagesReachStandardError) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits()));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Platform plugins load while connecting; the accessibility cache fills as controls appear.
    environment.insert(
        QStringLiteral("QT_LOGGING_RULES"),
        QStringLiteral("qt.qpa.plugin.debug=true;qt.accessibility.cache.debug=true"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(qPath(dir.scratch));
    program.start(QStringLiteral(INVMAP_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray err;
    for (int i = 0; i < 100 && !err.contains("qt.accessibility.cache:"); ++i) {
        program.waitForReadyRead(100);
        err += program.readAllStandardError();
    }
    program.kill();
    program.waitForFinished();
    err += program.readAllStandardError();
    const qsizetype connecting = err.indexOf("qt.qpa.plugin:");
    const qsizetype after = err.indexOf("qt.accessibility.cache:");
    EXPECT_GE(connecting, 0) << "held while connecting, then replayed";
    EXPECT_GT(after, connecting) << "after start-up, straight through";
}

// Under a file-size limit the window reports the failed write and stays open.
TEST(InvmapProgram, FileSizeLimitLeavesTheWindowOpen) {
    ScratchWorkingDir dir;
    writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits(448, 320)));
    QProcess program;
    startUntil(program,
               {QStringLiteral("prlimit"), QStringLiteral("--fsize=20000:"),
                QStringLiteral(INVMAP_BINARY)},
               dir / "map", 20000, qPath(dir.scratch));
    // A signal the write raised would end the program within this time; the error box instead
    // keeps it waiting.
    EXPECT_FALSE(program.waitForFinished(500));
    EXPECT_EQ(program.state(), QProcess::Running) << "the error box keeps the program waiting";
    EXPECT_EQ(std::filesystem::file_size(dir / "map"), 20000u);
    EXPECT_FALSE(std::filesystem::exists(dir / "mapodd"));
    program.kill();
    program.waitForFinished();
}

// "Open with invmap" on a credits3.bmp: the desktop entry's command, with the file's path,
// works in that file's folder whatever the working directory.
TEST(InvmapProgram, DesktopEntryOpensACreditsImageInItsFolder) {
    QFile entry(QStringLiteral(INVMAP_DESKTOP_FILE));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString exec;
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    QStringList command = exec.split(QLatin1Char(' '));
    ASSERT_EQ(command, (QStringList{QStringLiteral("invmap"), QStringLiteral("%f")}));

    ScratchDir art, elsewhere;
    const auto credits = art / "credits3.bmp";
    writeBytes(credits, qBitmapBytes(asymmetricCredits(448, 320)));
    command = {QStringLiteral(INVMAP_BINARY), QString::fromStdString(credits.string())};
    QProcess program;
    startUntil(program, command, art / "tex", 128 * 256, qPath(elsewhere));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
    EXPECT_EQ(readQBytes(art / "map").size(), 144 * 224);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}
