#pragma once
// How every failure of a file operation reaches the user: the file's name as the caller gave it
// and the system's reason in the C library's words, the same words on every system:
//   "credits3.bmp": No such file or directory

#include <filesystem>
#include <stdexcept>
#include <string>

class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& file, const std::string& reason);
    static FileError fromErrno(const std::filesystem::path& file, int error);
    const std::string& reason() const { return reason_; } // the text after the file's name
    int error() const { return error_; } // the errno value behind the reason; 0 for invmap's own

private:
    std::string reason_;
    int error_ = 0;
};

// The system's reason for `error`, in the C library's English words whatever the locale.
std::string systemReason(int error);

// A path as the user would read it in a message: UTF-8 on every system.
std::string displayName(const std::filesystem::path& path);
// The ending of a file's own name in lower case, ".png" for "Frame.PNG"; empty for a name that
// is all ending (".gif") or has none.
std::string lowerEnding(const std::filesystem::path& file);
