// invmap under a low limit on open descriptors, as `prlimit --nofile=N` sets it: it tells what is
// short and exits with 1 at once, before Qt or GLib need one and before any table is written,
// never ended by a signal and never waiting for ever in a box.

#include "window_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>

using namespace testing_support;

TEST(FewDescriptors, TheWindowSaysWhatIsShortAndWritesNothing) {
    for (const rlim_t descriptors : {12, 10, 8}) {
        SCOPED_TRACE(descriptors);
        ScratchDir dir;
        writeBytes(dir / "credits3.bmp", qBitmapBytes(asymmetricCredits()));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(qPath(dir));
        program.setChildProcessModifier([descriptors] {
            const rlimit limit{descriptors, descriptors};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        QElapsedTimer took;
        took.start();
        program.start(QStringLiteral(INVMAP_BINARY), {});
        const bool finished = program.waitForFinished(10000);
        if (!finished)
            program.kill(), program.waitForFinished();
        ASSERT_TRUE(finished) << "still running after 10 s";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal";
        EXPECT_EQ(program.exitCode(), 1);
        const std::string err = program.readAllStandardError().toStdString();
        EXPECT_EQ(err.rfind("invmap: too few file descriptors: ", 0), 0u) << err;
        EXPECT_NE(err.find(" free of the " + std::to_string(descriptors) + " allowed"),
                  std::string::npos)
            << err;
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"credits3.bmp"})
            << "no table written";
        EXPECT_LT(took.elapsed(), 5000);
    }
}
