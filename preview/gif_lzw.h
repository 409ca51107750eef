#pragma once
// One GIF image's pixel data, coded byte for byte as giflib codes it (EGifSetupCompress,
// EGifCompressLine): the minimum code size, a clear code, the LZW codes packed from the least
// significant bit into sub-blocks of at most 255 bytes, the end code, and the empty block that
// ends them. Where giflib hashes, the code table is indexed directly by a code and the next
// pixel: the same codes, and so the same bytes, with one lookup a pixel.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A coder's code table, kept from image to image so that its memory is reused: for each of the
// 4096 codes a row of 2^size entries, one a pixel value, where size is the minimum code size
// (32 KiB at 2 bits, 512 KiB for the 64 colours a texture may have); each entry is the code of
// the string one pixel longer, or 0 where there is none yet. A code's row is cleared when the
// code is made, so that a table started afresh clears only the rows of the single pixels.
struct LzwTable {
    std::vector<std::uint16_t> codes; // [code << size | pixel]
};

// Codes one image into `out`, after what is there: its pixels, each below 2^colourBits (the
// colour map's size), given in order in pieces of any length, then finish().
class LzwCoder {
public:
    LzwCoder(std::vector<std::uint8_t>& out, int colourBits, LzwTable& table);
    void add(std::span<const std::uint8_t> pixels);
    void finish();

private:
    void put(unsigned code);
    void startTable();
    void putByte(std::uint8_t byte);

    std::vector<std::uint8_t>& out_;
    LzwTable& table_;
    const int bits_;
    const unsigned clearCode_, endCode_;
    unsigned nextCode_ = 0, codeBits_ = 0, widerAt_ = 0;
    std::uint64_t pending_ = 0; // bits not yet a whole byte, the first in the lowest
    int pendingBits_ = 0;
    bool started_ = false; // whether `current_` holds the string so far
    unsigned current_ = 0;
    std::size_t blockCount_ = 0; // where the current sub-block's count byte is
    unsigned blockFilled_ = 255; // the first byte starts a sub-block
};
