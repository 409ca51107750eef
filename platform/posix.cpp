// The door on POSIX systems: Linux and the other Unix-like ones.

#include "platform.h"
#include "system.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

using system::fail;
using system::failIfInjected;
using system::transfer;

// The most one call moves.
std::size_t piece(std::size_t n) {
    return std::min<std::size_t>(n, SSIZE_MAX);
}

FileKind kindOfMode(mode_t mode) {
    return S_ISREG(mode) ? FileKind::Regular : (S_ISDIR(mode) ? FileKind::Folder : FileKind::Other);
}

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__) // Emscripten's files have no unnamed ones
#define INVMAP_UNNAMED_FILES
// Turned off by tests, to reach the named temporary files of file systems without unnamed ones.
bool unnamedFilesAllowed() {
    return std::getenv("INVMAP_NO_UNNAMED_FILES") == nullptr;
}
#endif

// Every catchable signal whose default action ends the program; SIGXFSZ is ignored instead.
constexpr int CleanedSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};
static_assert(std::size(CleanedSignals) <= system::MaxCleanedSignals);
std::array<struct sigaction, system::MaxCleanedSignals> previousActions;
char pendingName[PATH_MAX]; // the name a signal removes, as the handler needs it

} // namespace

namespace system {

// The C locale's words, whatever locale the program or its toolkit (Qt sets the user's) runs in:
// the program's own texts around them are English.
std::string libraryWords(int error) {
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", nullptr);
    if (english == nullptr) // only where memory has run out
        return "Unknown error " + std::to_string(error);
    return ::strerror_l(error, english);
}

std::span<const int> cleanedSignals() {
    return CleanedSignals;
}

void catchSignal(std::size_t slot, int signal, void (*handler)(int)) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int cleaned : CleanedSignals)
        sigaddset(&action.sa_mask, cleaned); // one handler at a time
    ::sigaction(signal, nullptr, &previousActions[slot]);
    if (previousActions[slot].sa_handler != SIG_IGN)
        ::sigaction(signal, &action, nullptr);
}

void restoreSignal(std::size_t slot, int signal) noexcept {
    ::sigaction(signal, &previousActions[slot], nullptr);
}

bool storePendingName(const std::filesystem::path& file) {
    const std::string& name = file.native();
    if (name.size() >= sizeof pendingName)
        return false;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    return true;
}

void removePendingName() noexcept {
    ::unlink(pendingName);
}

void writeStandardError(const char* bytes, std::size_t n) noexcept {
    while (n > 0) {
        const ssize_t written = ::write(2, bytes, n);
        if (written <= 0 && errno != EINTR)
            return;
        if (written > 0) {
            bytes += written;
            n -= static_cast<std::size_t>(written);
        }
    }
}

} // namespace system

int openForReading(const std::filesystem::path& file) {
    failIfInjected(Call::OpenForReading, file);
    // O_NONBLOCK: a FIFO would otherwise wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(file, errno);
    return fd;
}

int openForWriting(const std::filesystem::path& file) {
    failIfInjected(Call::OpenForWriting, file);
    // O_NONBLOCK: a FIFO without a reader fails with ENXIO instead of waiting for one. Writes
    // then wait as usual again, a FIFO's with a reader too.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        fail(file, errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        ::close(fd);
        fail(file, error);
    }
    return fd;
}

int createNew(const std::filesystem::path& file, const std::filesystem::path& shown) {
    failIfInjected(Call::CreateNew, shown);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
        fail(shown, errno);
    return fd;
}

void keepWhenClosed(int, const std::filesystem::path&) {}

FileIdentity identityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), true};
}

std::int64_t writeTimeOf(const std::filesystem::path& path) {
    std::error_code error; // nothing there: the one time of the clock's minimum
    return std::filesystem::last_write_time(path, error).time_since_epoch().count();
}

std::filesystem::path followLinks(const std::filesystem::path& path,
                                  const std::filesystem::path& shown) {
    std::filesystem::path at = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return at;
        if (links == 40) // as the system's own limit for a path
            fail(shown, ELOOP);
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size());
        if (length < 0)
            fail(shown, errno);
        target.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(target);
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

int openUnnamed(const std::filesystem::path& folder, const std::filesystem::path& shown) {
    failIfInjected(Call::OpenUnnamed, shown);
#ifdef INVMAP_UNNAMED_FILES
    // An unnamed file takes its name through /proc, which a chroot or container may not have.
    if (!unnamedFilesAllowed() || ::access("/proc/self/fd", F_OK) != 0)
        return -1;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0)
        return fd;
    // A kernel without unnamed files says EISDIR, a file system without them EOPNOTSUPP.
    if (errno != EOPNOTSUPP && errno != EISDIR)
        fail(shown, errno);
#else
    (void)folder, (void)shown;
#endif
    return -1;
}

// Through /proc, since naming a descriptor directly (AT_EMPTY_PATH) needs a privilege.
bool nameUnnamed(int fd, const std::filesystem::path& file, const std::filesystem::path& shown) {
    failIfInjected(Call::NameUnnamed, shown);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno != EEXIST)
        fail(shown, errno);
    return false;
}

FileKind kindOf(int fd, std::uint64_t& size, const std::filesystem::path& shown) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(shown, errno);
    size = static_cast<std::uint64_t>(info.st_size);
    return kindOfMode(info.st_mode);
}

FileKind kindOf(const std::filesystem::path& path, int& error) {
    struct stat info {};
    error = ::stat(path.c_str(), &info) == 0 ? 0 : errno;
    return error == 0 ? kindOfMode(info.st_mode) : FileKind::None;
}

std::size_t readAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n,
                   const std::filesystem::path& shown) {
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    return transfer(n, shown, false, [&](std::size_t done) {
        return ::pread(fd, to + done, piece(n - done), static_cast<off_t>(offset + done));
    });
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t n,
              const std::filesystem::path& shown) {
    transfer(n, shown, true,
             [&](std::size_t done) { return ::write(fd, bytes + done, piece(n - done)); });
}

int closeFile(int fd) {
    return ::close(fd);
}

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& shown) {
    failIfInjected(Call::Replace, shown);
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail(shown, errno);
}

// In one step where the file system can; elsewhere by a second link, which the system refuses
// just as well for a name taken.
bool renameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::filesystem::path& shown) {
    failIfInjected(Call::Replace, shown);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS)
        fail(shown, errno);
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK)
        fail(shown, errno);
    // No hard links either (Emscripten's files): the name is taken first by an empty file of
    // our own, which the complete file then replaces; only a file saved in the microseconds
    // between the two could be lost.
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (claim < 0) {
        if (errno == EEXIST)
            return false;
        fail(shown, errno);
    }
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        fail(shown, error);
    }
    return true;
}

void removeFile(const std::filesystem::path& file) noexcept {
    ::unlink(file.c_str());
}

namespace {

// The descriptors below `limit` that no file holds, counted up to `needed`: the system gives the
// lowest free ones, so those are the ones the next opens get.
unsigned freeDescriptors(rlim_t limit, unsigned needed) {
    unsigned free = 0;
    for (rlim_t fd = 0; fd < limit && free < needed; ++fd)
        if (::fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF)
            ++free;
    return free;
}

} // namespace

std::string descriptorShortage(unsigned needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {};
    unsigned free = freeDescriptors(limit.rlim_cur, needed);
    // Raised no further than the descriptors missing, past any held above the limit.
    while (free < needed && limit.rlim_cur < limit.rlim_max) {
        const rlim_t missing = needed - free;
        limit.rlim_cur =
            limit.rlim_max - limit.rlim_cur > missing ? limit.rlim_cur + missing : limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::getrlimit(RLIMIT_NOFILE, &limit);
            break;
        }
        free = freeDescriptors(limit.rlim_cur, needed);
    }
    if (free >= needed)
        return {};
    return "too few file descriptors: " + std::to_string(free) + " free of the " +
           std::to_string(limit.rlim_cur) + " allowed, and " + std::to_string(needed) +
           " needed; raise the limit (ulimit -n)";
}

struct WorkerThread::Running {
    std::function<void()> body;
    pthread_t thread{};
    void* stack = nullptr; // with a guard page below it
    std::size_t mapped = 0;
    ~Running() {
        if (stack != nullptr)
            ::munmap(stack, mapped);
    }
};

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Built without threads (a browser allows them only on a cross-origin isolated page): none
// starts, and the calling thread does the work.
WorkerThread::WorkerThread(std::function<void()>, std::size_t) {
    throw std::system_error(EAGAIN, std::generic_category());
}
#else
namespace {

extern "C" void* runWorker(void* running) {
    static_cast<WorkerThread::Running*>(running)->body();
    return nullptr;
}

} // namespace

// The stack is the thread's own mapping, given back when it is joined: the C library keeps the
// stacks it makes itself mapped for threads to come.
WorkerThread::WorkerThread(std::function<void()> body, std::size_t stackBytes)
    : running_(std::make_unique<Running>()) {
    Running& running = *running_;
    running.body = std::move(body);
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t least = PTHREAD_STACK_MIN;
    const std::size_t size = (std::max(stackBytes, least) + page - 1) / page * page;
    running.mapped = size + page;
    running.stack = ::mmap(nullptr, running.mapped, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (running.stack == MAP_FAILED) {
        running.stack = nullptr;
        throw std::bad_alloc();
    }
    ::mprotect(running.stack, page, PROT_NONE); // an overflow faults, nothing else is hit
    pthread_attr_t attributes;
    if (const int error = ::pthread_attr_init(&attributes); error != 0)
        throw std::system_error(error, std::generic_category());
    ::pthread_attr_setstack(&attributes, static_cast<char*>(running.stack) + page, size);
    const int error = ::pthread_create(&running.thread, &attributes, runWorker, &running);
    ::pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category());
}
#endif

WorkerThread::~WorkerThread() {
    if (running_)
        ::pthread_join(running_->thread, nullptr);
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept = default;

void reportFileSizeLimitAsError() {
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef INVMAP_COVERAGE
    // The counts are written after the program's own files, as far as the hard limit allows.
    std::atexit([] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
#endif
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

unsigned availableCores() {
#ifdef __linux__
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(text);
}

std::vector<std::string> commandLine(int argc, char* argv[]) {
    return {argv, argv + argc};
}

bool standardErrorIsTerminal() {
    return ::isatty(2) != 0;
}

void printError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// The user's character set is looked up only when a message needs it: loading the locale costs
// a start-up that prints nothing as much as the table work.
bool standardErrorShowsUnicode() {
    static const bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
    (void)loaded;
    const char* set = ::nl_langinfo(CODESET);
    return set && std::strcmp(set, "UTF-8") == 0;
}

} // namespace platform
