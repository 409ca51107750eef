#include "rle.h"

#include <algorithm>
#include <cstring>

namespace bmp {

namespace {

// Paints an RLE stream's indices. x and y count from the bottom-left corner, as the stream does.
// A run that reaches the row's end draws no further and costs nothing more, so the time taken
// grows with the stream and the image, whatever counts the stream holds. Only the kept corner is
// stored: the stream's last rows, up to the kept width; the rest is passed over as it is drawn.
class RlePainter {
public:
    explicit RlePainter(Bitmap& image)
        : image_(image), width_(image.width), height_(image.height), keptWidth_(image.keptWidth()),
          firstKept_(image.height - image.keptHeight()) {
        // What the stream skips keeps index 0, the colour table's first entry.
        std::memset(image.bytes.get(), 0,
                    image.stride * static_cast<std::size_t>(image.keptHeight()));
        moveTo(0, 0);
    }
    bool pastLastRow() const { return y_ >= height_; }
    bool rowFull() const { return x_ == width_; }
    // `count` indices from the current place: index(i) gives the i-th.
    template <typename Index> void paint(unsigned count, Index index) {
        const int drawn = room(count);
        for (int i = 0, kept = keptRoom(drawn); i < kept; ++i)
            row_[x_ + i] = index(static_cast<unsigned>(i));
        x_ += drawn;
    }
    // The same for one index `count` times, and for `count` indices as they are stored.
    void fill(unsigned count, std::uint8_t index) {
        const int drawn = room(count);
        if (const int kept = keptRoom(drawn); kept > 0)
            std::memset(row_ + x_, index, static_cast<std::size_t>(kept));
        x_ += drawn;
    }
    void copy(unsigned count, const std::uint8_t* indices) {
        const int drawn = room(count);
        if (const int kept = keptRoom(drawn); kept > 0)
            std::memcpy(row_ + x_, indices, static_cast<std::size_t>(kept));
        x_ += drawn;
    }
    void endLine() { moveTo(0, y_ + 1); }
    void move(unsigned dx, unsigned dy) {
        moveTo(std::min(x_ + static_cast<int>(dx), width_),
               std::min(y_ + static_cast<int>(dy), height_));
    }

private:
    int room(unsigned count) const { return std::min(static_cast<int>(count), width_ - x_); }
    // How many of `drawn` pixels from here are kept: none in a row that is not.
    int keptRoom(int drawn) const { return row_ ? std::clamp(keptWidth_ - x_, 0, drawn) : 0; }
    void moveTo(int x, int y) {
        x_ = x;
        y_ = y;
        // Row y from the bottom is the image's row height - 1 - y from the top; a row outside
        // the kept corner draws nothing, and past the last row nothing is drawn any more.
        row_ = y_ >= firstKept_ && y_ < height_ ? rowOf(image_, height_ - 1 - y_) : nullptr;
    }

    Bitmap& image_;
    int width_, height_, keptWidth_;
    int firstKept_;               // the first row from the bottom that is kept
    std::uint8_t* row_ = nullptr; // null: a row that is not kept
    int x_ = 0, y_ = 0;
};

// The n-th index of a run of 4-bit indices: high nibble first.
std::uint8_t nibble(const std::uint8_t* bytes, unsigned n) {
    return static_cast<std::uint8_t>(n % 2 == 0 ? bytes[n / 2] >> 4 : bytes[n / 2] & 0x0F);
}

} // namespace

Bitmap decodeRle(Source& source, const Header& h, KeptArea kept) {
    Bitmap image = allocateImage(h, kept);
    RlePainter painter(image);
    Stream stream(source, h.pixelOffset, source.size());
    const bool four = h.compression == Rle4;
    while (!painter.pastLastRow()) {
        const std::uint8_t* code = stream.take(2);
        if (!code)
            refuse(why::RleCut);
        const unsigned count = code[0];
        const std::uint8_t value = code[1];
        if (count > 0) { // a run of one index, or for RLE4 two alternating
            if (four)
                painter.paint(count, [&](unsigned i) { return nibble(&value, i % 2); });
            else
                painter.fill(count, value);
            if (painter.rowFull()) // the runs that follow draw nothing more
                stream.skipRuns();
        } else if (value == 0) {
            painter.endLine();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const std::uint8_t* delta = stream.take(2);
            if (!delta)
                refuse(why::RleCut);
            painter.move(delta[0], delta[1]);
        } else { // `value` indices as they are, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            const std::uint8_t* run = stream.take(bytes + bytes % 2);
            if (!run)
                refuse(why::RleCut);
            if (four)
                painter.paint(value, [&](unsigned i) { return nibble(run, i); });
            else
                painter.copy(value, run);
        }
    }
    return image;
}

} // namespace bmp
