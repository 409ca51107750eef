#pragma once
// The one way files reach the disk: a file opened for writing through its name, truncated
// (created with 0666 less the umask when absent), or one already open, written in the order its
// bytes are put.
// Writing through the name keeps what users keep in the file system: a symbolic link is written
// through, hard links go on sharing the file, mode and owner stay. Bytes are buffered, so a file
// costs a handful of system calls instead of one per byte; every open, write and close is
// checked, and a failure throws a FileError naming the file and the system's reason. Whatever
// reached the file before a failure stays there.

#include "platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

class ByteSink {
public:
    explicit ByteSink(std::filesystem::path file);
    // Writes to `fd`, already open, which the sink then owns; errors name `file`.
    ByteSink(std::filesystem::path file, int fd);
    ~ByteSink(); // closes without checking; only reached unclosed after a failure
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;

    void put(std::uint8_t byte) {
        if (used_ == buffer_.size())
            flush();
        buffer_[used_++] = byte;
    }
    void put(std::span<const std::uint8_t> bytes);
    void flush(); // hands what is buffered to the file
    void close(); // flushes what is buffered and closes the file
    int fd() const { return fd_; }

    // How every sink closes its file: the system's close, unless a test puts a failing one in
    // its place.
    using CloseFunction = int (*)(int fd);
    static CloseFunction closeFunction;

private:
    std::filesystem::path file_;
    int fd_ = -1;
    std::size_t used_ = 0;
    std::array<std::uint8_t, 32768> buffer_; // a whole table file in one write
};
