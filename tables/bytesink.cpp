/*
 * Sends buffered bytes to a descriptor and reports a failed open, write or explicit close as a
 * FileError naming the file. A writer ends with close(), which flushes first; the destructor only
 * releases the descriptor, dropping what is still buffered.
 */
#include "bytesink.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

FileError::FileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error('"' + file.string() + "\": " + reason), reason_(reason) {}

FileError FileError::fromErrno(const std::filesystem::path& file, int error) {
    return FileError(file, std::generic_category().message(error));
}

ByteSink::CloseFunction ByteSink::closeFunction = ::close;

ByteSink::ByteSink(std::filesystem::path file) : file_(std::move(file)) {
    fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw FileError::fromErrno(file_, errno);
}

ByteSink::ByteSink(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}

ByteSink::~ByteSink() {
    if (fd_ >= 0)
        ::close(fd_);
}

void ByteSink::flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, so EIO stands in for the reason.
        if (n <= 0)
            throw FileError::fromErrno(file_, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void ByteSink::close() {
    flush();
    const int fd = fd_;
    // Cleared before the call, so that the destructor does not close the descriptor again when
    // this throws.
    fd_ = -1;
    if (closeFunction(fd) != 0)
        throw FileError::fromErrno(file_, errno);
}
