// The files the browser hands over, in the module's memory, and the words of a failure.

#include "page_files.h"

#include "file_error.h"
#include "platform.h"

#include <cerrno>
#include <new>

void layBytes(const std::filesystem::path& file, const std::uint8_t* bytes, std::size_t size,
              const std::filesystem::path& shown) {
    if (!bytes && size > 0)
        throw FileError::fromErrno(shown, ENOMEM);
    const int fd = platform::openForWriting(file);
    try {
        platform::writeAll(fd, bytes, size, shown);
    } catch (...) {
        platform::closeFile(fd);
        throw;
    }
    if (platform::closeFile(fd) != 0)
        throw FileError(shown, "Input/output error");
}

std::string failureText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return systemReason(ENOMEM);
    return error.what();
}
