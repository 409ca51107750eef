#include "bytesink.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// A name beside `file` that nothing else uses; O_EXCL refuses one that exists.
int createFresh(const std::filesystem::path& file, std::string& fresh) {
    static unsigned serial = 0;
    for (;;) {
        fresh =
            file.string() + ".new-" + std::to_string(::getpid()) + '-' + std::to_string(serial++);
        const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

} // namespace

FileError::FileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error('"' + file.string() + "\": " + reason) {}

FileError FileError::fromErrno(const std::filesystem::path& file, int error) {
    return FileError(file, std::generic_category().message(error));
}

// Replaces the file by a new, empty one. Truncating the old file in place would make ext4 flush
// it at close (about 0.2 ms a file); a fresh file renamed over it is not flushed. The new file
// takes the name before its first byte, so a failure from then on leaves exactly the bytes
// written, and a failure before that leaves the old file untouched.
ByteSink::ByteSink(std::filesystem::path file) : file_(std::move(file)) {
    std::string fresh;
    fd_ = createFresh(file_, fresh);
    if (fd_ < 0)
        throw FileError::fromErrno(file_, errno);
    if (::rename(fresh.c_str(), file_.c_str()) != 0) {
        const int error = errno;
        ::close(fd_);
        ::unlink(fresh.c_str());
        throw FileError::fromErrno(file_, error);
    }
}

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
        if (n <= 0)
            throw FileError::fromErrno(file_, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void ByteSink::close() {
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw FileError::fromErrno(file_, errno);
}
