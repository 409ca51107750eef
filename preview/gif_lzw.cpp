/*
 * Greedy LZW: the constructor writes the code size and a clear code, add() extends the current
 * string while the table knows it and otherwise emits its code, and finish() flushes what is left.
 * Codes pass through put(), which packs bits, to putByte(), which fills sub-blocks. The table and
 * code width restart together at each clear code.
 */
#include "gif_lzw.h"

#include <algorithm>

namespace {

constexpr unsigned LargestCode = 4095; // 12 bits: where giflib clears the table instead
constexpr std::size_t Codes = LargestCode + 1;

} // namespace

LzwCoder::LzwCoder(std::vector<std::uint8_t>& out, int colourBits, LzwTable& table)
    : out_(out), table_(table), bits_(std::max(colourBits, 2)), // giflib's smallest code size
      clearCode_(1u << bits_), endCode_(clearCode_ + 1) {
    out_.push_back(static_cast<std::uint8_t>(bits_));
    table_.codes.resize(Codes << bits_);
    startTable();
    put(clearCode_);
}

void LzwCoder::startTable() {
    std::fill_n(table_.codes.begin(), std::size_t{clearCode_} << bits_, 0); // the single pixels
    nextCode_ = endCode_ + 1;
    codeBits_ = static_cast<unsigned>(bits_) + 1;
    widerAt_ = 1u << codeBits_;
}

// Into sub-blocks: a count byte before each, 255 bytes at most.
void LzwCoder::putByte(std::uint8_t byte) {
    if (blockFilled_ == 255) {
        // An index, not a pointer, since push_back may move the buffer.
        blockCount_ = out_.size();
        out_.push_back(0);
        blockFilled_ = 0;
    }
    out_.push_back(byte);
    ++out_[blockCount_];
    ++blockFilled_;
}

void LzwCoder::put(unsigned code) {
    pending_ |= static_cast<std::uint64_t>(code) << pendingBits_;
    pendingBits_ += static_cast<int>(codeBits_);
    for (; pendingBits_ >= 8; pendingBits_ -= 8, pending_ >>= 8)
        putByte(static_cast<std::uint8_t>(pending_));
    // As giflib: once the next code does not fit, the codes after this one are wider.
    if (nextCode_ >= widerAt_)
        widerAt_ = 1u << ++codeBits_;
}

void LzwCoder::add(std::span<const std::uint8_t> pixels) {
    std::size_t i = 0;
    if (!started_ && !pixels.empty()) {
        current_ = pixels[i++];
        started_ = true;
    }
    std::uint16_t* const codes = table_.codes.data();
    const std::size_t row = std::size_t{1} << bits_;
    unsigned current = current_;
    for (; i < pixels.size(); ++i) {
        const std::uint8_t pixel = pixels[i];
        // 0 can mean "none" because it is a single pixel's code, never a longer string's.
        std::uint16_t& longer = codes[current * row + pixel];
        if (longer != 0) {
            current = longer;
            continue;
        }
        put(current);
        current = pixel;
        if (nextCode_ >= LargestCode) {
            put(clearCode_);
            startTable();
        } else {
            // The new row may hold entries from before a clear or from an earlier image.
            std::fill_n(codes + nextCode_ * row, row, 0);
            longer = static_cast<std::uint16_t>(nextCode_++);
        }
    }
    current_ = current;
}

void LzwCoder::finish() {
    put(current_);
    put(endCode_);
    // The last byte's unused high bits stay zero.
    for (; pendingBits_ > 0; pendingBits_ -= 8, pending_ >>= 8)
        putByte(static_cast<std::uint8_t>(pending_));
    out_.push_back(0); // the empty block
}
