#include "source.h"

#include "platform.h"

#include <algorithm>
#include <cstring>

namespace bmp {

std::size_t MemorySource::readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) {
    if (n == 0 || offset >= bytes_.size()) // an empty read may come with no buffer
        return 0;
    n = std::min<std::uint64_t>(n, bytes_.size() - offset);
    std::memcpy(to, bytes_.data() + offset, n);
    return n;
}

std::size_t FileSource::readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) {
    return platform::readAt(fd_, offset, to, n, file_);
}

// Passes over the 2-byte codes ahead whose first byte is not 0, the runs of an RLE stream,
// stopping at any other code and where the data ends.
void Stream::skipRuns() {
    for (;;) {
        const std::uint8_t* bytes = buffer_.get();
        while (used_ - at_ >= 2 && bytes[at_] != 0)
            at_ += 2;
        if (used_ - at_ >= 2 || !refill(2))
            return;
    }
}

bool Stream::refill(std::size_t n) {
    const std::size_t kept = used_ - at_;
    const std::uint64_t left = end_ > next_ ? end_ - next_ : 0;
    const std::size_t wanted = std::max(n, static_cast<std::size_t>(std::min<std::uint64_t>(
                                               Piece, left + kept))); // no more than is there
    if (wanted > capacity_) {
        auto larger = unsetBytes(wanted);
        if (kept > 0)
            std::memcpy(larger.get(), buffer_.get() + at_, kept);
        buffer_ = std::move(larger);
        capacity_ = wanted;
    } else if (kept > 0) {
        std::memmove(buffer_.get(), buffer_.get() + at_, kept);
    }
    at_ = 0;
    used_ = kept;
    const auto reading = static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - kept, left));
    const std::size_t got = source_.readAt(next_, buffer_.get() + kept, reading);
    next_ += got;
    used_ += got;
    return used_ >= n;
}

} // namespace bmp
