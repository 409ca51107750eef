/*
 * Puts the file, signal, process and console calls of Windows and of POSIX systems behind one set
 * of functions, of which one implementation is compiled. Most failures leave as a FileError
 * through fail(), while a name already taken or a missing feature comes back as -1 or false, so
 * that the caller can try another way. Reads and writes share transfer(), which copes with partial
 * and interrupted calls. removeOnSignal() and keepOnSignal() bracket the life of a temporary file;
 * they share the pending name and its flag with the signal handler.
 */
#include "platform.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileError::FileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error('"' + displayName(file) + "\": " + reason), reason_(reason) {}

FileError FileError::fromErrno(const std::filesystem::path& file, int error) {
    return FileError(file, std::generic_category().message(error));
}

// Copies the UTF-8 bytes one by one, as a std::u8string does not convert to a std::string.
std::string displayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

namespace platform {

namespace {

// `shown` is the path the message names, which may differ from the one the failed call used.
[[noreturn]] void fail(const std::filesystem::path& shown, int error) {
    throw FileError::fromErrno(shown, error);
}

// Moves `n` bytes a piece at a time: `call(done)` moves the next piece and says how many bytes
// it moved, or -1 with errno. An interrupted call is made again. Reading stops early where the
// file ends; a write that moves nothing is a failure.
template <typename Call>
std::size_t transfer(std::size_t n, const std::filesystem::path& shown, bool writing, Call call) {
    std::size_t done = 0;
    while (done < n) {
        const auto moved = call(done);
        if (moved < 0 && errno == EINTR)
            continue;
        // A call that returns 0 leaves errno as it was, so a write that moves nothing is given
        // EIO.
        if (moved < 0 || (moved == 0 && writing))
            fail(shown, moved < 0 ? errno : EIO);
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    // Less than n only where a read met the end of the file; a write gets here with all n bytes
    // moved.
    return done;
}

// The file named while a catchable signal would leave it behind, as the handler needs it.
#ifdef _WIN32
wchar_t pendingName[32768];
#else
// A fixed array, because the handler may run at a moment when allocating memory or touching a path
// object is not allowed.
char pendingName[PATH_MAX];
#endif
// Zero while the name is being changed: a signal in between must not remove a half-copied path.
volatile std::sig_atomic_t pendingSet = 0;
constexpr int CleanedSignals[] = {
    SIGINT,
    SIGTERM,
#ifndef _WIN32
    SIGHUP,
#endif
};
constexpr std::size_t SignalCount = std::size(CleanedSignals);

// Removes the pending file, then dies of the same signal, so that the parent process sees the true
// cause rather than an ordinary exit.
extern "C" void removePendingAndDie(int signal) {
    if (pendingSet) {
#ifdef _WIN32
        ::_wunlink(pendingName);
#else
        ::unlink(pendingName);
#endif
    }
    std::signal(signal, SIG_DFL);
    // Under sigaction the signal is blocked while its handler runs, so this one takes effect when
    // the handler returns.
    std::raise(signal);
}

} // namespace

#ifdef _WIN32

namespace {

// Without _O_BINARY the C runtime would translate line ends and take a Ctrl-Z byte as the end of
// the file. _O_NOINHERIT keeps the descriptor from child processes.
constexpr int ReadFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
constexpr int WriteFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;

// Windows cannot open a folder as a file; it says "Permission denied". Asked first, a folder is
// named as such, as on every other system.
// The most one call moves.
unsigned piece(std::size_t n) {
    // _read and _write return an int, so a piece must not exceed INT_MAX; 2^30 fits. A transfer of
    // 3 GiB thus takes at least three calls.
    return static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
}

bool isFolder(const std::filesystem::path& file) {
    struct _stat64 info {};
    return ::_wstat64(file.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

} // namespace

int openForReading(const std::filesystem::path& file) {
    if (isFolder(file))
        fail(file, EISDIR);
    const int fd = ::_wopen(file.c_str(), ReadFlags);
    if (fd < 0)
        fail(file, errno);
    return fd;
}

int openForWriting(const std::filesystem::path& file) {
    if (isFolder(file))
        fail(file, EISDIR);
    const int fd = ::_wopen(file.c_str(), WriteFlags | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        fail(file, errno);
    return fd;
}

// Returns -1 if the name is taken, so that the caller can try another; other failures throw.
// _O_EXCL makes the check and the creation one step, so an existing file is not overwritten.
int createNew(const std::filesystem::path& file, const std::filesystem::path& shown) {
    const int fd = ::_wopen(file.c_str(), WriteFlags | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST)
        fail(shown, errno);
    return fd;
}

using Handler = void (*)(int);
// SIG_ERR marks an entry with no saved handler; signal() does not return it for a handler it
// replaced.
Handler previousHandlers[SignalCount] = {SIG_ERR, SIG_ERR};

// Windows has no unnamed files: the preview is written under a temporary name.
int openUnnamed(const std::filesystem::path&, const std::filesystem::path&) {
    return -1;
}

bool nameUnnamed(int, const std::filesystem::path&, const std::filesystem::path&) {
    return false;
}

FileKind kindOf(int fd, std::uint64_t& size, const std::filesystem::path& shown) {
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0)
        fail(shown, errno);
    size = static_cast<std::uint64_t>(info.st_size);
    const auto type = info.st_mode & _S_IFMT;
    return type == _S_IFREG ? FileKind::Regular
                            : (type == _S_IFDIR ? FileKind::Folder : FileKind::Other);
}

// Does not throw: a path that cannot be examined gives None with the errno in `error`, so the
// caller can tell a missing file (ENOENT) from another failure.
FileKind kindOf(const std::filesystem::path& path, int& error) {
    struct _stat64 info {};
    error = ::_wstat64(path.c_str(), &info) == 0 ? 0 : errno;
    if (error != 0)
        return FileKind::None;
    const auto type = info.st_mode & _S_IFMT;
    return type == _S_IFREG ? FileKind::Regular
                            : (type == _S_IFDIR ? FileKind::Folder : FileKind::Other);
}

// Moves the descriptor's own position, and the pieces then follow on from it. Two threads must not
// read through one descriptor at once.
std::size_t readAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n,
                   const std::filesystem::path& shown) {
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        fail(shown, errno);
    return transfer(n, shown, false,
                    [&](std::size_t done) { return ::_read(fd, to + done, piece(n - done)); });
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t n,
              const std::filesystem::path& shown) {
    transfer(n, shown, true,
             [&](std::size_t done) { return ::_write(fd, bytes + done, piece(n - done)); });
}

int closeFile(int fd) {
    return ::_close(fd);
}

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& shown) {
    // FileError takes errno numbers, which Windows error codes are not, so the code is mapped:
    // access denied to EACCES, the rest to EIO.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        fail(shown, ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO);
}

void removeFile(const std::filesystem::path& file) noexcept {
    ::_wunlink(file.c_str());
}

void removeOnSignal(const std::filesystem::path& file) {
    const std::wstring name = file.wstring();
    // The terminator needs a place too, so a name as long as the array is already too long. Such a
    // file is not registered.
    if (name.size() >= std::size(pendingName))
        return;
    pendingSet = 0;
    std::wmemcpy(pendingName, name.c_str(), name.size() + 1);
    pendingSet = 1;
    for (std::size_t i = 0; i < SignalCount && previousHandlers[0] == SIG_ERR; ++i) {
        previousHandlers[i] = std::signal(CleanedSignals[i], removePendingAndDie);
        if (previousHandlers[i] == SIG_IGN) // ignored before: stays ignored
            std::signal(CleanedSignals[i], SIG_IGN);
    }
}

void keepOnSignal() noexcept {
    pendingSet = 0;
    // Entries that still hold SIG_ERR were not replaced and are left alone.
    for (std::size_t i = 0; i < SignalCount; ++i)
        if (previousHandlers[i] != SIG_ERR) {
            std::signal(CleanedSignals[i], previousHandlers[i]);
            previousHandlers[i] = SIG_ERR;
        }
}

// Windows knows no file-size signal; a write past a quota fails by itself.
void reportFileSizeLimitAsError() {}

unsigned long processId() {
    return static_cast<unsigned long>(::_getpid());
}

// Built from char8_t, because a path made from plain char would be read in the system's code page.
std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// argv has been converted to the code page and may have lost characters, so the arguments are
// taken from the wide command line and returned as UTF-8.
std::vector<std::string> commandLine(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the split fails, argv is the best there is.
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::u8string text = std::filesystem::path(wide[i]).u8string();
        arguments.emplace_back(text.begin(), text.end());
    }
    ::LocalFree(wide);
    return arguments;
}

bool standardErrorIsTerminal() {
    return ::_isatty(2) != 0;
}

// The console shows UTF-8 only when its code page says so.
bool localeIsUtf8() {
    return ::GetConsoleOutputCP() == CP_UTF8;
}

#else

namespace {

// Meaningful only while savedActions is true.
struct sigaction previousActions[SignalCount];
bool savedActions = false;

// The most one call moves.
std::size_t piece(std::size_t n) {
    // The result is a signed ssize_t, so a larger count could not be reported back.
    return std::min<std::size_t>(n, SSIZE_MAX);
}

FileKind kindOfMode(mode_t mode) {
    return S_ISREG(mode) ? FileKind::Regular : (S_ISDIR(mode) ? FileKind::Folder : FileKind::Other);
}

} // namespace

int openForReading(const std::filesystem::path& file) {
    // O_NONBLOCK: a FIFO would otherwise wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(file, errno);
    return fd;
}

int openForWriting(const std::filesystem::path& file) {
    // 0666 is the widest mode the file can get; the process's umask takes bits away.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(file, errno);
    return fd;
}

int createNew(const std::filesystem::path& file, const std::filesystem::path& shown) {
    // O_EXCL fails with EEXIST on an existing name, even a dangling symbolic link. That case
    // returns -1, not an exception.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
        fail(shown, errno);
    return fd;
}

// Turned off by tests, to reach the named temporary files of file systems without unnamed ones.
bool unnamedFilesAllowed() {
    // Only the variable's presence counts: set to 0 or to nothing, it still turns unnamed files
    // off.
    return std::getenv("INVMAP_NO_UNNAMED_FILES") == nullptr;
}

// Opens a file that has no name in `folder`; unless nameUnnamed() gives it one, it vanishes when
// closed, even if the process is killed. Returns -1 where the caller must use a named temporary
// file instead.
int openUnnamed(const std::filesystem::path& folder, const std::filesystem::path& shown) {
#ifdef O_TMPFILE
    if (!unnamedFilesAllowed())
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
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link; AT_SYMLINK_FOLLOW makes the new name refer to the open
    // file and not to that link.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // linkat does not replace an existing file. A taken name returns false and leaves the
    // descriptor usable for another attempt.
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
    // stat follows symbolic links, so a link counts as what it points to, and a dangling one gives
    // None with ENOENT.
    error = ::stat(path.c_str(), &info) == 0 ? 0 : errno;
    return error == 0 ? kindOfMode(info.st_mode) : FileKind::None;
}

std::size_t readAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n,
                   const std::filesystem::path& shown) {
    // With a 32-bit off_t the cast below would cut off the offsets of large files.
    static_assert(sizeof(off_t) == 8, "64-bit file offsets");
    return transfer(n, shown, false, [&](std::size_t done) {
        // pread takes its position with each call and leaves the descriptor's own alone, so a
        // later piece must add `done` itself.
        return ::pread(fd, to + done, piece(n - done), static_cast<off_t>(offset + done));
    });
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t n,
              const std::filesystem::path& shown) {
    transfer(n, shown, true,
             [&](std::size_t done) { return ::write(fd, bytes + done, piece(n - done)); });
}

int closeFile(int fd) {
    // The result goes back unthrown, with the reason in errno: a delayed write error may show only
    // here.
    return ::close(fd);
}

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& shown) {
    // rename swaps the name in one step, so others see the old file or the new one. Both paths
    // must lie on the same file system, or it fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) != 0)
        fail(shown, errno);
}

void removeFile(const std::filesystem::path& file) noexcept {
    ::unlink(file.c_str());
}

void removeOnSignal(const std::filesystem::path& file) {
    const std::string& name = file.native();
    if (name.size() >= sizeof pendingName)
        return;
    // The flag is dropped first and raised last, around the copy of the name.
    pendingSet = 0;
    std::memcpy(pendingName, name.c_str(), name.size() + 1);
    pendingSet = 1;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (const int signal : CleanedSignals)
        sigaddset(&action.sa_mask, signal); // one handler at a time
    // Skipped when the actions are already saved: a second call only changes the name, as saving
    // again would record removePendingAndDie as the action to restore.
    for (std::size_t i = 0; i < SignalCount && !savedActions; ++i) {
        ::sigaction(CleanedSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN) // ignored before (nohup): stays ignored
            ::sigaction(CleanedSignals[i], &action, nullptr);
    }
    savedActions = true;
}

void keepOnSignal() noexcept {
    // Cleared before the actions are restored, so a signal arriving in between no longer removes
    // the file.
    pendingSet = 0;
    // Without a save, previousActions holds nothing that should be put back.
    if (!savedActions)
        return;
    for (std::size_t i = 0; i < SignalCount; ++i)
        ::sigaction(CleanedSignals[i], &previousActions[i], nullptr);
    savedActions = false;
}

void reportFileSizeLimitAsError() {
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which
    // writeAll() turns into a FileError.
    std::signal(SIGXFSZ, SIG_IGN);
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    // A POSIX path is plain bytes, so the text is taken unchanged.
    return std::filesystem::path(text);
}

std::vector<std::string> commandLine(int argc, char* argv[]) {
    return {argv, argv + argc};
}

bool standardErrorIsTerminal() {
    return ::isatty(2) != 0;
}

// The user's character set is looked up only when a message needs it: loading the locale costs
// a start-up that prints nothing as much as the table work.
bool localeIsUtf8() {
    // A static, so the locale is loaded once, on the first call. Before setlocale the program runs
    // in the "C" locale, and nl_langinfo would not report the user's character set.
    static const bool loaded = std::setlocale(LC_CTYPE, "") != nullptr;
    (void)loaded;
    const char* set = ::nl_langinfo(CODESET);
    return set && std::strcmp(set, "UTF-8") == 0;
}

#endif

} // namespace platform
