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
#include <string>
#include <vector>

namespace platform {

enum class FileKind { Regular, Folder, Other, None };

// An existing file, for reading; a FIFO or device opens without waiting for a writer.
int openForReading(const std::filesystem::path& file);
// For writing through the name, truncated; created with mode 0666 less the umask when absent.
// A symbolic link is written through, hard links go on sharing the file, mode and owner stay.
int openForWriting(const std::filesystem::path& file);
// A new file that no other name holds yet, created 0666 less the umask; -1 if the name is taken.
// Errors name `shown`, as do those of the two below.
int createNew(const std::filesystem::path& file, const std::filesystem::path& shown);
// A file without a name in `folder`, which nameUnnamed gives a name once it is complete;
// -1 where the folder's file system cannot make one.
int openUnnamed(const std::filesystem::path& folder, const std::filesystem::path& shown);
// Gives the unnamed file open as `fd` the name `file`; false if the name is taken.
bool nameUnnamed(int fd, const std::filesystem::path& file, const std::filesystem::path& shown);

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
void removeFile(const std::filesystem::path& file) noexcept;

// A file of that name is removed if the program is interrupted, terminated or hung up before
// keepOnSignal(); one at a time.
void removeOnSignal(const std::filesystem::path& file);
void keepOnSignal() noexcept;

// A write past a file-size limit then fails with "File too large" instead of ending the program.
void reportFileSizeLimitAsError();

// This process's number, for names of temporary files.
unsigned long processId();

// A path from UTF-8 text, as command lines give it; on POSIX systems the bytes as they are.
std::filesystem::path pathFromUtf8(const std::string& text);
// The program's arguments as UTF-8: on Windows from the wide command line, whatever the code
// page; elsewhere as they are.
std::vector<std::string> commandLine(int argc, char* argv[]);

// Whether standard error is a terminal, and whether the locale's character set is UTF-8.
bool standardErrorIsTerminal();
bool localeIsUtf8();

} // namespace platform
