/*
 * Turns a path and an errno value or reason into the quoted message a FileError carries, with
 * names converted to UTF-8 first.
 */
#include "file_error.h"

#include "system.h"

#include <algorithm>

FileError::FileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error('"' + displayName(file) + "\": " + reason), reason_(reason) {}

FileError FileError::fromErrno(const std::filesystem::path& file, int error) {
    FileError fileError(file, platform::system::reasonOf(error));
    // The constructor leaves error_ at 0, so only errors made here carry an errno value.
    fileError.error_ = error;
    return fileError;
}

std::string systemReason(int error) {
    return platform::system::reasonOf(error);
}

std::string displayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

std::string lowerEnding(const std::filesystem::path& file) {
    const std::u8string ending = file.filename().extension().u8string();
    std::string lower(ending.size(), '\0');
    std::transform(ending.begin(), ending.end(), lower.begin(), [](char8_t c) {
        // Only ASCII capitals change, whatever the locale; bytes of longer UTF-8 characters pass
        // as they are, so ".PNG" gives ".png".
        return static_cast<char>(c >= u8'A' && c <= u8'Z' ? c - u8'A' + u8'a' : c);
    });
    return lower;
}
