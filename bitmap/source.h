#pragma once
// Where the reader's bytes come from: a file, read at offsets through the platform door, or
// bytes in memory; and the pixel data read front to back in large pieces.

#include "refusal.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace bmp {

// `n` bytes left unset, for what is written before it is read: std::make_unique_for_overwrite,
// which Emscripten's standard library (LLVM 14's) lacks.
inline std::unique_ptr<std::uint8_t[]> unsetBytes(std::size_t n) {
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[n]);
}

// Where the decoder's bytes come from: a file, read at offsets, or bytes in memory.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `n` bytes from `offset`; fewer only where the source ends.
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) = 0;

    // Exactly `n` bytes from `offset`, or the bitmap is refused for `reason`.
    std::vector<std::uint8_t> readExactly(std::uint64_t offset, std::size_t n, const char* reason) {
        std::vector<std::uint8_t> bytes(n);
        if (readAt(offset, bytes.data(), n) != n)
            refuse(reason);
        return bytes;
    }
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) override;

private:
    std::span<const std::uint8_t> bytes_;
};

class FileSource final : public Source {
public:
    FileSource(int fd, std::uint64_t size, const std::filesystem::path& file)
        : fd_(fd), size_(size), file_(file) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) override;

private:
    int fd_;
    std::uint64_t size_;
    const std::filesystem::path& file_;
};

// The pixel data, read front to back in large pieces: a handful of reads for a whole image.
class Stream {
public:
    Stream(Source& source, std::uint64_t begin, std::uint64_t end)
        : source_(source), next_(begin), end_(std::min(end, source.size())) {}

    // The next `n` bytes, or null where the data ends first. Valid until the next call.
    const std::uint8_t* take(std::size_t n) {
        if (used_ - at_ < n && !refill(n))
            return nullptr;
        const std::uint8_t* bytes = buffer_.get() + at_;
        at_ += n;
        return bytes;
    }

    // Passes over the 2-byte codes ahead whose first byte is not 0, the runs of an RLE stream,
    // stopping at any other code and where the data ends.
    void skipRuns();

private:
    static constexpr std::size_t Piece = 128 * 1024;

    bool refill(std::size_t n);

    Source& source_;
    std::uint64_t next_, end_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0, at_ = 0, used_ = 0;
};

} // namespace bmp
