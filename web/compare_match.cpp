/*
 * Flattens a match into one run of bytes and rebuilds it. Both directions rely on the same word
 * positions, so a field added or moved in one must change in the other, along with the head's word
 * count. The reader works out the exact size from two head words, the pixel count and the seen
 * flag, and throws on a mismatch before it reads past the head.
 */
#include "compare_match.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t HeadWords = 8; // counter, left, top, zoom, uncompared, next, differing, seen
constexpr std::size_t PixelWords = 4;

void putWord(std::vector<std::uint8_t>& bytes, std::int32_t word) {
    std::array<std::uint8_t, sizeof word> raw{};
    std::memcpy(raw.data(), &word, sizeof word);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
}

// The index counts words, not bytes. Copying instead of casting the pointer lets the buffer start
// at any alignment; the caller checks the bounds.
std::int32_t wordAt(const std::uint8_t* bytes, std::size_t index) {
    std::int32_t word = 0;
    std::memcpy(&word, bytes + index * sizeof word, sizeof word);
    return word;
}

} // namespace

std::vector<std::uint8_t> matchBytes(const FrameMatch& match) {
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t word :
         {match.counter, match.left, match.top, match.zoom, match.uncompared, match.next,
          static_cast<std::int32_t>(match.differing.size()), match.seen ? 1 : 0})
        putWord(bytes, word);
    for (const DifferingPixel& pixel : match.differing)
        for (const std::int32_t word : {pixel.x, pixel.y, pixel.expected, pixel.found})
            putWord(bytes, word);
    if (match.seen)
        bytes.insert(bytes.end(), match.seen->bytes(), match.seen->bytes() + sizeof(Frame));
    return bytes;
}

FrameMatch matchFromBytes(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t Word = sizeof(std::int32_t);
    if (!bytes || size < HeadWords * Word)
        throw std::invalid_argument("A comparison's match cut short");
    // The empty braces hold the place of the differing pixels, which are appended once their count
    // has been checked.
    FrameMatch match{wordAt(bytes, 0), wordAt(bytes, 1), wordAt(bytes, 2), wordAt(bytes, 3), {},
                     wordAt(bytes, 4), wordAt(bytes, 5), nullptr};
    const std::int32_t differing = wordAt(bytes, 6);
    const bool seen = wordAt(bytes, 7) != 0;
    constexpr std::int32_t FramePixels = FrameWidth * FrameHeight;
    // Checked while still signed: a negative count cast to std::size_t would turn huge and spoil
    // the size worked out below.
    if (differing < 0 || differing > FramePixels)
        throw std::invalid_argument("A comparison's match with more differing pixels than a frame");
    // Counted in words: 2 differing pixels end at 8 + 2 * 4 = 16, which is byte 64, where the
    // frame starts if there is one.
    const std::size_t pixelsEnd = (HeadWords + static_cast<std::size_t>(differing) * PixelWords);
    if (size != pixelsEnd * Word + (seen ? sizeof(Frame) : 0))
        throw std::invalid_argument("A comparison's match of the wrong size");
    match.differing.reserve(static_cast<std::size_t>(differing));
    for (std::size_t at = HeadWords; at < pixelsEnd; at += PixelWords)
        match.differing.push_back({wordAt(bytes, at), wordAt(bytes, at + 1), wordAt(bytes, at + 2),
                                   wordAt(bytes, at + 3)});
    if (seen) {
        auto frame = std::make_shared<Frame>();
        std::memcpy(&frame->rows, bytes + pixelsEnd * Word, sizeof(Frame));
        match.seen = std::move(frame);
    }
    return match;
}
