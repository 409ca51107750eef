/*
 * Gathers bytes in a fixed buffer and passes them on in order. A caller must end with close, since
 * the destructor drops what is still buffered.
 */
#include "bytesink.h"

#include <cerrno>
#include <cstring>

ByteSink::CloseFunction ByteSink::closeFunction = platform::closeFile;

ByteSink::ByteSink(std::filesystem::path file)
    : file_(std::move(file)), fd_(platform::openForWriting(file_)) {}

ByteSink::ByteSink(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}

ByteSink::~ByteSink() {
    if (fd_ >= 0)
        platform::closeFile(fd_);
}

void ByteSink::put(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    if (bytes.size() > buffer_.size() - used_) {
        // Earlier bytes must reach the file before a large block bypasses the buffer.
        flush();
        if (bytes.size() > buffer_.size()) { // larger than the buffer: straight to the file
            platform::writeAll(fd_, bytes.data(), bytes.size(), file_);
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

void ByteSink::flush() {
    const std::size_t pending = used_;
    // Emptied before writing, so a failed write is not repeated by a later flush.
    used_ = 0;
    platform::writeAll(fd_, buffer_.data(), pending, file_);
}

void ByteSink::close() {
    flush();
    const int fd = fd_;
    // Cleared first, so the destructor does not close the descriptor again if closing fails.
    fd_ = -1;
    if (closeFunction(fd) != 0)
        throw FileError::fromErrno(file_, errno);
}
