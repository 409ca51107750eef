// The door on Windows: the C runtime's wide-character calls, binary mode, 64-bit offsets, and
// the system's error codes through one table.

#include "platform.h"
#include "system.h"
#include "windows_error.h"

#include <array>
#include <bit>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <windows.h>

namespace platform {

namespace {

using system::fail;
using system::failIfInjected;
using system::transfer;

constexpr int ReadFlags = _O_RDONLY | _O_BINARY | _O_NOINHERIT;
constexpr int WriteFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;

// The C runtime keeps the system's code of its last failed call beside its own guess at errno;
// the code goes through the one table instead. Cleared before each call, so that a failure the
// runtime found by itself keeps the runtime's errno.
void clearSystemError() {
    _doserrno = 0;
}
int lastError() {
    const unsigned long code = _doserrno;
    return code != 0 ? errnoFromWindowsError(code) : errno;
}

// The most one call moves.
unsigned piece(std::size_t n) {
    return static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30));
}

// The names Windows keeps for its devices, with any extension: "NUL.gif" is the null device.
bool isReservedName(const std::filesystem::path& path) {
    std::wstring stem = path.filename().wstring();
    stem = stem.substr(0, stem.find(L'.'));
    for (wchar_t& c : stem)
        c = static_cast<wchar_t>(std::towupper(c));
    for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == name)
            return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'0' && stem[3] <= L'9';
}

// Whether standard error is a console, which takes wide characters.
bool standardErrorIsConsole() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::wstring wideOf(std::string_view utf8) {
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

// Marks the open file to vanish when its last handle closes, or unmarks it.
bool deleteWhenClosed(HANDLE handle, bool deleting) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleting ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

FileKind kindOfMode(unsigned mode) {
    const unsigned type = mode & _S_IFMT;
    return type == _S_IFREG ? FileKind::Regular
                            : (type == _S_IFDIR ? FileKind::Folder : FileKind::Other);
}

// Windows cannot open a folder as a file; it says "Permission denied". Asked first, a folder is
// named as such, as on every other system.
bool isFolder(const std::filesystem::path& file) {
    struct _stat64 info {};
    return ::_wstat64(file.c_str(), &info) == 0 && kindOfMode(info.st_mode) == FileKind::Folder;
}

int openFile(const std::filesystem::path& file, int flags) {
    if (isFolder(file))
        fail(file, EISDIR);
    clearSystemError();
    const int fd = ::_wopen(file.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        fail(file, lastError());
    return fd;
}

// Ctrl+C, Ctrl+Break and a request to end; closing the console ends the program without a
// signal, which the files made by createNew outlive by no more than their handle.
constexpr int CleanedSignals[] = {SIGINT, SIGBREAK, SIGTERM};
static_assert(std::size(CleanedSignals) <= system::MaxCleanedSignals);
using Handler = void (*)(int);
std::array<Handler, system::MaxCleanedSignals> previousHandlers{};
wchar_t pendingName[32768]; // the name a signal removes, as the handler needs it

} // namespace

namespace system {

// The Windows runtime's words are English in every locale.
std::string libraryWords(int error) {
    return std::generic_category().message(error);
}

std::span<const int> cleanedSignals() {
    return CleanedSignals;
}

void catchSignal(std::size_t slot, int signal, void (*handler)(int)) noexcept {
    previousHandlers[slot] = std::signal(signal, handler);
    if (previousHandlers[slot] == SIG_IGN) // ignored before: stays ignored
        std::signal(signal, SIG_IGN);
}

void restoreSignal(std::size_t slot, int signal) noexcept {
    if (previousHandlers[slot] != SIG_ERR)
        std::signal(signal, previousHandlers[slot]);
}

bool storePendingName(const std::filesystem::path& file) {
    const std::wstring& name = file.native();
    if (name.size() >= std::size(pendingName))
        return false;
    std::wmemcpy(pendingName, name.c_str(), name.size() + 1);
    return true;
}

void removePendingName() noexcept {
    ::_wunlink(pendingName);
}

void writeStandardError(const char* bytes, std::size_t n) noexcept {
    ::_write(2, bytes, static_cast<unsigned>(n));
}

} // namespace system

int openForReading(const std::filesystem::path& file) {
    failIfInjected(Call::OpenForReading, file);
    return openFile(file, ReadFlags);
}

int openForWriting(const std::filesystem::path& file) {
    failIfInjected(Call::OpenForWriting, file);
    return openFile(file, WriteFlags | _O_CREAT | _O_TRUNC);
}

// Opened with the right to delete it and marked to vanish when closed, so that no way the
// program can end leaves it behind; keepWhenClosed() takes the mark off.
int createNew(const std::filesystem::path& file, const std::filesystem::path& shown) {
    failIfInjected(Call::CreateNew, shown);
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = errnoFromWindowsError(::GetLastError());
        if (error == EEXIST)
            return -1;
        fail(shown, error);
    }
    if (!deleteWhenClosed(handle, true)) {
        const int error = errnoFromWindowsError(::GetLastError());
        ::CloseHandle(handle);
        ::_wunlink(file.c_str());
        fail(shown, error);
    }
    const int fd =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        fail(shown, EMFILE);
    }
    return fd;
}

void keepWhenClosed(int fd, const std::filesystem::path& shown) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (!deleteWhenClosed(handle, false))
        fail(shown, errnoFromWindowsError(::GetLastError()));
}

FileIdentity identityOf(const std::filesystem::path& path) {
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool told = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!told)
        return {};
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow, true};
}

std::int64_t writeTimeOf(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime)
                                         << 32 |
                                     data.ftLastWriteTime.dwLowDateTime);
}

// Windows programs see no symbolic links here: a name is written as it is.
std::filesystem::path followLinks(const std::filesystem::path& path, const std::filesystem::path&) {
    return path;
}

// Windows has no unnamed files: the preview is written under a temporary name.
int openUnnamed(const std::filesystem::path&, const std::filesystem::path&) {
    return -1;
}

bool nameUnnamed(int, const std::filesystem::path&, const std::filesystem::path&) {
    return false;
}

FileKind kindOf(int fd, std::uint64_t& size, const std::filesystem::path& shown) {
    struct _stat64 info {};
    clearSystemError();
    if (::_fstat64(fd, &info) != 0)
        fail(shown, lastError());
    size = static_cast<std::uint64_t>(info.st_size);
    return kindOfMode(info.st_mode);
}

FileKind kindOf(const std::filesystem::path& path, int& error) {
    error = 0;
    if (isReservedName(path))
        return FileKind::Other;
    struct _stat64 info {};
    clearSystemError();
    error = ::_wstat64(path.c_str(), &info) == 0 ? 0 : lastError();
    return error == 0 ? kindOfMode(info.st_mode) : FileKind::None;
}

std::size_t readAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n,
                   const std::filesystem::path& shown) {
    clearSystemError();
    if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0)
        fail(shown, lastError());
    return transfer(n, shown, false, [&](std::size_t done) {
        clearSystemError();
        const int moved = ::_read(fd, to + done, piece(n - done));
        if (moved < 0)
            errno = lastError();
        return moved;
    });
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t n,
              const std::filesystem::path& shown) {
    transfer(n, shown, true, [&](std::size_t done) {
        clearSystemError();
        const int moved = ::_write(fd, bytes + done, piece(n - done));
        if (moved < 0)
            errno = lastError();
        return moved;
    });
}

int closeFile(int fd) {
    return ::_close(fd);
}

void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& shown) {
    failIfInjected(Call::Replace, shown);
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        fail(shown, errnoFromWindowsError(::GetLastError()));
}

// Windows reserves a thread's stack without counting it against any limit: the runtime's own
// threads do.
struct WorkerThread::Running {
    std::thread thread;
};

WorkerThread::WorkerThread(std::function<void()> body, std::size_t)
    : running_(std::make_unique<Running>()) {
    running_->thread = std::thread(std::move(body));
}

WorkerThread::~WorkerThread() {
    if (running_)
        running_->thread.join();
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept = default;

std::string descriptorShortage(unsigned) {
    return {};
}

bool renameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::filesystem::path& shown) {
    failIfInjected(Call::Replace, shown);
    if (::MoveFileExW(from.c_str(), to.c_str(), 0))
        return true;
    const int error = errnoFromWindowsError(::GetLastError());
    if (error == EEXIST)
        return false;
    fail(shown, error);
}

void removeFile(const std::filesystem::path& file) noexcept {
    ::_wunlink(file.c_str());
}

// Windows knows no file-size signal; a write past a quota fails by itself.
void reportFileSizeLimitAsError() {}

unsigned long processId() {
    return static_cast<unsigned long>(::_getpid());
}

unsigned availableCores() {
    DWORD_PTR process = 0, system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    return 1;
}

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::vector<std::string> commandLine(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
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

// A console takes every character as a wide one; a file or a pipe gets the console's code page,
// which shows UTF-8 only when it says so.
bool standardErrorShowsUnicode() {
    return standardErrorIsConsole() || ::GetConsoleOutputCP() == CP_UTF8;
}

void printError(std::string_view text) {
    std::fflush(stderr);
    if (standardErrorIsConsole()) {
        const std::wstring wide = wideOf(text);
        DWORD written = 0;
        ::WriteConsoleW(::GetStdHandle(STD_ERROR_HANDLE), wide.data(),
                        static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform
