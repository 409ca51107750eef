// The door to the operating system: the same reasons and the same signal clean-up on every
// system, natively and under Wine and qemu.

#include "platform.h"
#include "support.h"
#ifdef _WIN32
#include "windows_error.h"
#endif

#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The signals whose default action would end the program while a temporary name is pending.
std::vector<int> cleanedSignals() {
#ifdef _WIN32
    return {SIGINT, SIGTERM};
#else
    return {SIGINT, SIGTERM, SIGHUP};
#endif
}

extern "C" void sentinel(int) {}

using Handler = void (*)(int);

Handler handlerOf(int signal) {
    const Handler current = std::signal(signal, sentinel);
    std::signal(signal, current);
    return current;
}

std::string reasonOfOpening(const std::filesystem::path& file, bool writing = false) {
    try {
        platform::closeFile(writing ? platform::openForWriting(file)
                                    : platform::openForReading(file));
    } catch (const FileError& error) {
        return error.reason();
    }
    return "opened";
}

} // namespace

// While a temporary name is pending every cleaned signal is caught, one that was ignored stays
// ignored, and afterwards each has its handler of before.
TEST(PlatformSignals, CaughtWhileANameIsPendingAndGivenBackAfter) {
    ScratchDir dir;
    const std::vector<int> signals = cleanedSignals();
    for (const bool ignoredFirst : {false, true}) {
        SCOPED_TRACE(ignoredFirst ? "the first ignored" : "none ignored");
        for (const int signal : signals)
            std::signal(signal, sentinel);
        if (ignoredFirst)
            std::signal(signals.front(), SIG_IGN);
        platform::removeOnSignal(dir / ".pending");
        platform::removeOnSignal(dir / ".pending-again"); // a second name catches nothing twice
        for (const int signal : signals) {
            SCOPED_TRACE(signal);
            const Handler caught = handlerOf(signal);
            if (ignoredFirst && signal == signals.front()) {
                EXPECT_EQ(caught, SIG_IGN);
            } else {
                EXPECT_NE(caught, sentinel);
                EXPECT_NE(caught, SIG_DFL);
                EXPECT_NE(caught, SIG_IGN);
            }
        }
        platform::keepOnSignal();
        for (const int signal : signals) {
            SCOPED_TRACE(signal);
            EXPECT_EQ(handlerOf(signal),
                      ignoredFirst && signal == signals.front() ? SIG_IGN : sentinel);
        }
    }
    for (const int signal : signals)
        std::signal(signal, SIG_DFL);
}

// The C library's words, the GNU C library's spelling, on every system.
TEST(PlatformReasons, TheSameWordsOnEverySystem) {
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {EISDIR, "Is a directory"},
        {ENOSPC, "No space left on device"},
        {EBUSY, "Device or resource busy"},
        {ENAMETOOLONG, "File name too long"},
        {ENOMEM, "Cannot allocate memory"},
        {EXDEV, "Invalid cross-device link"},
        {EEXIST, "File exists"},
        {EIO, "Input/output error"},
        {ELOOP, "Too many levels of symbolic links"},
        {EMFILE, "Too many open files"},
        {ESPIPE, "Illegal seek"},
        {ENOTTY, "Inappropriate ioctl for device"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(FileError::fromErrno("f", k.error).what(), "\"f\": " + std::string(k.reason));
}

TEST(PlatformReasons, OpeningNamesWhatIsWrong) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(reasonOfOpening(dir / "missing"), "No such file or directory");
    EXPECT_EQ(reasonOfOpening(dir / "gone" / "missing"), "No such file or directory");
    EXPECT_EQ(reasonOfOpening(dir / "folder", true), "Is a directory");
    EXPECT_EQ(reasonOfOpening(dir / "gone" / "new", true), "No such file or directory");
    writeBytes(dir / "there", std::string("x"));
    EXPECT_EQ(reasonOfOpening(dir / "there"), "opened");
    EXPECT_EQ(platform::createNew(dir / "there", "there"), -1) << "a name taken is no failure";
    try {
        platform::createNew(dir / "gone" / "new", "new");
        ADD_FAILURE() << "created in a folder that is not there";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), "\"new\": No such file or directory");
    }
}

// A fault injected at the door fails the call it is armed for as the system would, with the name
// the caller gave and the system's words, and only the (skip + 1)-th such call; nothing is made.
TEST(PlatformFaults, AnInjectedFaultFailsItsCallAsTheSystemWould) {
    ScratchDir dir;
    writeBytes(dir / "there", std::string("bytes"));
    const auto opened = [&](const std::filesystem::path& file) {
        return platform::openForReading(file);
    };
    const struct {
        const char* name;
        platform::Call call;
        std::function<void()> step;
    } calls[] = {
        {"open for reading", platform::Call::OpenForReading,
         [&] { platform::closeFile(opened(dir / "there")); }},
        {"open for writing", platform::Call::OpenForWriting,
         [&] { platform::closeFile(platform::openForWriting(dir / "new")); }},
        {"create", platform::Call::CreateNew,
         [&] { platform::closeFile(platform::createNew(dir / "new", dir / "new")); }},
        {"read", platform::Call::Read,
         [&] {
             const int fd = opened(dir / "there");
             std::uint8_t to[5];
             try {
                 platform::readAt(fd, 0, to, sizeof to, dir / "there");
             } catch (...) {
                 platform::closeFile(fd);
                 throw;
             }
             platform::closeFile(fd);
         }},
#ifndef _WIN32 // Windows has no unnamed files, and asks the system nothing
        {"open unnamed", platform::Call::OpenUnnamed,
         [&] {
             const int fd = platform::openUnnamed(dir.path(), dir / "new");
             if (fd >= 0)
                 platform::closeFile(fd);
         }},
#endif
        {"replace", platform::Call::Replace,
         [&] {
             writeBytes(dir / "from", std::string("new bytes"));
             platform::replaceFile(dir / "from", dir / "new", dir / "new");
         }},
    };
    for (const auto& k : calls)
        for (const unsigned skip : {0u, 1u}) {
            SCOPED_TRACE(std::string(k.name) + (skip ? ", the second call" : ", the first call"));
            std::filesystem::remove(dir / "new");
            std::filesystem::remove(dir / "from");
            const InjectedFault fault(k.call, EACCES, skip);
            if (skip > 0)
                k.step(); // not yet
            try {
                k.step();
                ADD_FAILURE() << "the call went through";
            } catch (const FileError& error) {
                EXPECT_EQ(error.reason(), "Permission denied");
                EXPECT_EQ(error.error(), EACCES);
            }
            if (skip == 0) {
                EXPECT_FALSE(std::filesystem::exists(dir / "new")) << "nothing made";
            }
            EXPECT_NO_THROW(k.step()) << "one fault, then the system again";
        }
    EXPECT_EQ(readBytes(dir / "there"), "bytes");
}

#ifdef _WIN32
// A new file vanishes when it is closed, as it does however the program ends, unless it was
// kept.
TEST(PlatformFiles, ANewFileVanishesWhenClosedUnlessKept) {
    ScratchDir dir;
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "not kept");
        const auto file = dir / (kept ? "kept" : "dropped");
        const int fd = platform::createNew(file, "new");
        ASSERT_GE(fd, 0);
        const std::uint8_t byte = 7;
        platform::writeAll(fd, &byte, 1, "new");
        if (kept)
            platform::keepWhenClosed(fd, "new");
        EXPECT_EQ(platform::closeFile(fd), 0);
        EXPECT_EQ(std::filesystem::exists(file), kept);
    }
}

// The system's codes, by number as Windows defines them, through the one table.
TEST(PlatformReasons, WindowsCodesThroughOneTable) {
    const struct {
        unsigned long code;
        int error;
    } cases[] = {
        {2, ENOENT},         // ERROR_FILE_NOT_FOUND
        {3, ENOENT},         // ERROR_PATH_NOT_FOUND
        {123, ENOENT},       // ERROR_INVALID_NAME
        {5, EACCES},         // ERROR_ACCESS_DENIED
        {32, EBUSY},         // ERROR_SHARING_VIOLATION
        {267, ENOTDIR},      // ERROR_DIRECTORY
        {80, EEXIST},        // ERROR_FILE_EXISTS
        {183, EEXIST},       // ERROR_ALREADY_EXISTS
        {112, ENOSPC},       // ERROR_DISK_FULL
        {39, ENOSPC},        // ERROR_HANDLE_DISK_FULL
        {19, EROFS},         // ERROR_WRITE_PROTECT
        {206, ENAMETOOLONG}, // ERROR_FILENAME_EXCED_RANGE
        {17, EXDEV},         // ERROR_NOT_SAME_DEVICE
        {8, ENOMEM},         // ERROR_NOT_ENOUGH_MEMORY
        {109, EPIPE},        // ERROR_BROKEN_PIPE
        {31, EIO},           // ERROR_GEN_FAILURE: not listed
    };
    for (const auto& k : cases)
        EXPECT_EQ(errnoFromWindowsError(k.code), k.error) << k.code;
}
#endif
