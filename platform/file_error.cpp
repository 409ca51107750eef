#include "file_error.h"

#include "system.h"

FileError::FileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error('"' + displayName(file) + "\": " + reason), reason_(reason) {}

FileError FileError::fromErrno(const std::filesystem::path& file, int error) {
    FileError fileError(file, platform::system::reasonOf(error));
    fileError.error_ = error;
    return fileError;
}

std::string displayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}
