#pragma once
// invmap's one door to the operating system: everything that bitmap/, tables/, preview/ and
// cli/ do with a file, a signal or the console goes through here, so that the rest is the same
// on every system. One source file per system (posix.cpp, windows.cpp) holds the system's
// calls; common.cpp holds what both do alike.
//
//   binary mode     always: a byte written is the byte stored, on every system
//   offsets         64 bits
//   paths           std::filesystem::path, wide on Windows from end to end
//   failures        FileError naming the file as the caller gave it, with the system's reason
//                   in the C library's words ("No such file or directory")
//
// Descriptors are the C library's int descriptors: open(2) on POSIX, _wopen on Windows.

#include "file_error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class FileKind { Regular, Folder, Other, None };

// Which file a name leads to: its device and inode (volume and file index on Windows).
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    bool known = false; // false: nothing there, or it could not be told
    bool operator==(const FileIdentity&) const = default;
};
// The identity of what `path` names, following links.
FileIdentity identityOf(const std::filesystem::path& path);
// Whether `path` leads to the file `identity`, known; false where nothing is there.
bool leadsTo(const std::filesystem::path& path, const FileIdentity& identity);
// When what `path` names was last written, in the finest steps the system keeps (nanoseconds, or
// 100 ns on Windows, where the C library's file times keep whole seconds), from some fixed
// moment; one value for every name where nothing is. Two saves a moment apart differ.
std::int64_t writeTimeOf(const std::filesystem::path& path);

// An existing file, for reading; a FIFO or device opens without waiting for a writer.
int openForReading(const std::filesystem::path& file);
// For writing through the name, truncated; created with mode 0666 less the umask when absent.
// A symbolic link is written through, hard links go on sharing the file, mode and owner stay.
// Never waits: a FIFO without a reader fails at once ("No such device or address").
int openForWriting(const std::filesystem::path& file);
// A new file that no other name holds yet, created 0666 less the umask; -1 if the name is taken.
// On Windows it vanishes when closed, however the program ends, until keepWhenClosed().
// Errors name `shown`, as do those of the three below.
int createNew(const std::filesystem::path& file, const std::filesystem::path& shown);
void keepWhenClosed(int fd, const std::filesystem::path& shown);
// A file without a name in `folder`, which nameUnnamed gives a name once it is complete;
// -1 where the folder's file system cannot make one.
int openUnnamed(const std::filesystem::path& folder, const std::filesystem::path& shown);
// Gives the unnamed file open as `fd` the name `file`; false if the name is taken.
bool nameUnnamed(int fd, const std::filesystem::path& file, const std::filesystem::path& shown);

// Where a write through `path`'s symbolic links lands: the last link's target, or `path` itself.
std::filesystem::path followLinks(const std::filesystem::path& path,
                                  const std::filesystem::path& shown);

// The kind of the open file and its size.
FileKind kindOf(int fd, std::uint64_t& size, const std::filesystem::path& shown);
// The kind of what `path` names, following links; None, with the system's error, when it cannot
// be told (nothing there, a part of the path not a folder, no permission).
FileKind kindOf(const std::filesystem::path& path, int& error);

// Up to `n` bytes from `offset`; fewer only where the file ends.
std::size_t readAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t n,
                   const std::filesystem::path& shown);
// All `n` bytes, or a FileError.
void writeAll(int fd, const std::uint8_t* bytes, std::size_t n, const std::filesystem::path& shown);
// The C library's close: 0, or -1 with errno set.
int closeFile(int fd);

// Replaces `to` by `from`, in one step where the system can.
void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                 const std::filesystem::path& shown);
// Gives `from` the name `to` unless a file holds that name already; false, `from` kept, if one
// does. Never replaces anything, however close in time another program takes the name.
bool renameIfFree(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::filesystem::path& shown);
void removeFile(const std::filesystem::path& file) noexcept;

// A file of that name is removed if a signal ends the program (any whose default action ends it
// and that the program was not started ignoring) before keepOnSignal(); one at a time.
void removeOnSignal(const std::filesystem::path& file);
void keepOnSignal() noexcept;
// `text` is written to standard error if such a signal ends the program, until
// writeOnSignal({}); a progress line's eraser, at most 255 bytes.
void writeOnSignal(std::string_view text) noexcept;

// A write past a file-size limit then fails with "File too large" instead of ending the program.
void reportFileSizeLimitAsError();

// A seam for tests: the (skip + 1)-th call of that kind from now, in any thread, fails with
// `error` as if the system had said so; a read with error 0 finds the file's end there, as a
// file cut short would. One fault at a time, armed until it has happened or is cleared.
enum class Call {
    OpenForReading,
    OpenForWriting,
    CreateNew,
    OpenUnnamed,
    NameUnnamed,
    Read,
    Write,
    Replace, // replaceFile and renameIfFree
};
void injectFault(Call call, int error, unsigned skip = 0);
void clearInjectedFault();

// What is short where fewer than `needed` more files can be opened, as the system's limit on
// open descriptors allows: empty where they can be, the soft limit first raised towards the hard
// one as far as that gives them. Always empty on Windows, whose descriptors run to thousands.
std::string descriptorShortage(unsigned needed);

// A thread for work that needs little stack (a GIF coder): its stack reserves `stackBytes`
// (at least the system's least) instead of the system's default, 8 MiB on Linux, which counts
// against an address-space limit (`prlimit --as`) for every thread, and stays mapped for reuse
// after the thread is joined. Joined when destroyed. Throws std::system_error where the system
// starts no thread, std::bad_alloc where there is no memory for one.
class WorkerThread {
public:
    WorkerThread(std::function<void()> body, std::size_t stackBytes);
    ~WorkerThread();
    WorkerThread(WorkerThread&& other) noexcept;
    WorkerThread& operator=(WorkerThread&&) = delete;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    struct Running; // the system's thread and its body

private:
    std::unique_ptr<Running> running_;
};

// This process's number, for names of temporary files.
unsigned long processId();
// The cores this process may run on (a pinned process: those it is pinned to); at least 1.
unsigned availableCores();

// A path from UTF-8 text, as command lines give it; on POSIX systems the bytes as they are.
std::filesystem::path pathFromUtf8(const std::string& text);
// The program's arguments as UTF-8: on Windows from the wide command line, whatever the code
// page; elsewhere as they are.
std::vector<std::string> commandLine(int argc, char* argv[]);

// Whether standard error is a terminal, and whether it shows any character: a console on
// Windows, a locale whose character set is UTF-8 elsewhere.
bool standardErrorIsTerminal();
bool standardErrorShowsUnicode();
// A message, UTF-8, to standard error: on a Windows console as wide characters, so that every
// name shows right whatever the code page.
void printError(std::string_view text);

} // namespace platform
