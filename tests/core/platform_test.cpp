// The door to the operating system: the same reasons and the same signal clean-up on every
// system, natively and under Wine and qemu.

#include "platform.h"
#include "support.h"
#ifdef _WIN32
#include "windows_error.h"
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#ifndef _WIN32
#include "child.h"

#include <fcntl.h>
#include <libintl.h>
#include <sys/resource.h>
#endif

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

// Two saves a moment apart, of the same size, have two write times, as reload on save tells them
// apart by: finer than the whole seconds that Windows' C library keeps. A name where nothing is
// has the one time of every such name.
TEST(PlatformFiles, TheWriteTimeTellsSavesAMomentApart) {
    ScratchDir dir;
    EXPECT_EQ(platform::writeTimeOf(dir / "none"), platform::writeTimeOf(dir / "nor this"));
    writeBytes(dir / "art.bmp", std::string("first"));
    const std::int64_t first = platform::writeTimeOf(dir / "art.bmp");
    EXPECT_NE(first, platform::writeTimeOf(dir / "none"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // past the clock's own step
    writeBytes(dir / "art.bmp", std::string("again"));
    EXPECT_GT(platform::writeTimeOf(dir / "art.bmp"), first);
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

#ifndef _WIN32 // the C library's message catalogues are GNU's
namespace {

// A message catalogue (GNU .mo) that gives each of `texts` the translation beside it, sorted by
// the original as the format needs, with a header naming UTF-8.
std::string messageCatalogue(std::vector<std::pair<std::string, std::string>> texts) {
    texts.emplace_back("", "Content-Type: text/plain; charset=UTF-8\n");
    std::sort(texts.begin(), texts.end());
    const auto n = static_cast<std::uint32_t>(texts.size());
    std::string table, strings;
    const std::uint32_t start = 28 + 16 * n;
    std::vector<std::uint32_t> words = {0x950412de, 0, n, 28, 28 + 8 * n, 0, start};
    std::vector<std::uint32_t> originals, translations;
    for (const bool translated : {false, true})
        for (const auto& [original, translation] : texts) {
            const std::string& text = translated ? translation : original;
            auto& entries = translated ? translations : originals;
            entries.push_back(static_cast<std::uint32_t>(text.size()));
            entries.push_back(start + static_cast<std::uint32_t>(strings.size()));
            strings += text + '\0';
        }
    words.insert(words.end(), originals.begin(), originals.end());
    words.insert(words.end(), translations.begin(), translations.end());
    for (const std::uint32_t word : words)
        for (int k = 0; k < 4; ++k)
            table += static_cast<char>(word >> (8 * k) & 0xFF);
    return table + strings;
}

} // namespace

// The system's reason is in the C library's English words in any locale, also where the program
// (or its toolkit, as Qt does) has set the user's: the program's texts around it are English.
// The test's own catalogue gives the C library Turkish words, as a Turkish system's does.
TEST(PlatformReasons, InEnglishWhateverTheLocale) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "tr" / "LC_MESSAGES");
    writeBytes(dir / "tr" / "LC_MESSAGES" / "libc.mo",
               messageCatalogue({{"No such file or directory", "Böyle bir dosya ya da dizin yok"},
                                 {"Permission denied", "Erişim engellendi"}}));
    const std::string bound = ::bindtextdomain("libc", nullptr);
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    ::bindtextdomain("libc", dir.path().c_str());
    setEnvironment("LANGUAGE", "tr");
    const bool set = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    const std::string translated = std::strerror(ENOENT);
    const std::string reasons =
        systemReason(ENOENT) + "; " + systemReason(EACCES) + "; " + reasonOfOpening(dir / "absent");
    std::setlocale(LC_ALL, locale.c_str());
    setEnvironment("LANGUAGE", nullptr);
    ::bindtextdomain("libc", bound.c_str());
    if (!set)
        GTEST_SKIP() << "no C.UTF-8 locale here";
    ASSERT_EQ(translated, "Böyle bir dosya ya da dizin yok") << "the catalogue is in use";
    EXPECT_EQ(reasons, "No such file or directory; Permission denied; No such file or directory");
}
#endif

#ifndef _WIN32 // limits on open descriptors are POSIX
// Too low a limit on open descriptors is told with what is short; a soft limit below the hard
// one is raised as far as the descriptors needed, and no further. In a child, whose limits are
// its own.
TEST(PlatformDescriptors, AShortageIsToldAndASoftLimitRaised) {
    const struct {
        rlim_t soft, hard;
        std::string shortage; // "" for none; FREE stands for the free descriptors found
        rlim_t softAfter;     // 0: raised just as far as 24 free descriptors need
    } cases[] = {
        {12, 12,
         "too few file descriptors: FREE free of the 12 allowed, and 24 needed; raise "
         "the limit (ulimit -n)",
         12},
        {8, 8,
         "too few file descriptors: FREE free of the 8 allowed, and 24 needed; raise the "
         "limit (ulimit -n)",
         8},
        {8, 20,
         "too few file descriptors: FREE free of the 20 allowed, and 24 needed; raise the "
         "limit (ulimit -n)",
         20},
        {8, 4096, "", 0},
        {4096, 4096, "", 4096},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.soft) + ":" + std::to_string(k.hard));
        const ChildOutcome run = inChild([&] {
            const rlimit limit{k.soft, k.hard};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                return std::string("no limit set");
            std::string shortage = platform::descriptorShortage(24);
            rlimit after{};
            ::getrlimit(RLIMIT_NOFILE, &after);
            rlim_t free = 0; // below the limit now, as the system would give them
            for (rlim_t fd = 0; fd < after.rlim_cur; ++fd)
                free += ::fcntl(static_cast<int>(fd), F_GETFD) == -1;
            const std::string count = ' ' + std::to_string(free) + " free ";
            if (const std::size_t at = shortage.find(count); at != std::string::npos)
                shortage.replace(at, count.size(), " FREE free ");
            const bool enough = free >= 24 && (k.softAfter != 0 || free == 24);
            return shortage + "|" + std::to_string(k.softAfter != 0 ? after.rlim_cur : 0) +
                   (enough || !shortage.empty() ? "" : "|too few after all");
        });
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.result, k.shortage + "|" + std::to_string(k.softAfter));
    }
}
#endif
