#include "bitmap.h"

#include "bytesink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* NotValid = "Bitmap image is not valid";
constexpr std::size_t FileHeaderSize = 14;
constexpr Rgb32 Black = 0xFF000000;

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// Every refusal says which rule the file breaks, after the one text all refusals share.
[[noreturn]] void refuse(const char* reason) {
    throw BitmapError(std::string(NotValid) + ": " + reason);
}

namespace why {
constexpr const char* Magic = "it does not start with the bitmap signature \"BM\"";
constexpr const char* HeaderCut = "the header is cut short";
constexpr const char* HeaderSize = "the header is of a size the reader does not know";
constexpr const char* Planes = "the number of planes is not 1";
constexpr const char* Compression = "the compression is of a kind the reader does not know";
constexpr const char* Depth = "the number of bits a pixel is not one the reader takes";
constexpr const char* CompressionDepth =
    "the compression is not allowed at this number of bits a pixel";
constexpr const char* Masks =
    "the colour masks are empty, broken, overlapping or wider than a pixel";
constexpr const char* MasksCut = "the colour masks run past the end of the file";
constexpr const char* Size = "the width or the height is zero, or the width negative";
constexpr const char* TopDownRle = "RLE data cannot be stored top-down";
constexpr const char* PixelOffset = "the pixel data starts inside the headers";
constexpr const char* TableCut = "the colour table runs past the end of the file";
constexpr const char* RowsCut = "the rows run past the end of the file";
constexpr const char* RleCut = "the RLE data ends before the end-of-bitmap mark";
constexpr const char* Shrank = "the file was cut short while it was read";
} // namespace why

// Where the decoder's bytes come from: a file, read with pread, or bytes in memory.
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
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) override {
        if (n == 0 || offset >= bytes_.size()) // an empty read may come with no buffer
            return 0;
        n = std::min<std::uint64_t>(n, bytes_.size() - offset);
        std::memcpy(to, bytes_.data() + offset, n);
        return n;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

class FileSource final : public Source {
public:
    FileSource(int fd, std::uint64_t size, const std::filesystem::path& file)
        : fd_(fd), size_(size), file_(file) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) override {
        return platform::readAt(fd_, offset, to, n, file_);
    }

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
    void skipRuns() {
        for (;;) {
            const std::uint8_t* bytes = buffer_.get();
            while (used_ - at_ >= 2 && bytes[at_] != 0)
                at_ += 2;
            if (used_ - at_ >= 2 || !refill(2))
                return;
        }
    }

private:
    static constexpr std::size_t Piece = 128 * 1024;

    bool refill(std::size_t n) {
        const std::size_t kept = used_ - at_;
        const std::uint64_t left = end_ > next_ ? end_ - next_ : 0;
        const std::size_t wanted = std::max(n, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                   Piece, left + kept))); // no more than is there
        if (wanted > capacity_) {
            auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
            if (kept > 0)
                std::memcpy(larger.get(), buffer_.get() + at_, kept);
            buffer_ = std::move(larger);
            capacity_ = wanted;
        } else if (kept > 0) {
            std::memmove(buffer_.get(), buffer_.get() + at_, kept);
        }
        at_ = 0;
        used_ = kept;
        const auto reading =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ - kept, left));
        const std::size_t got = source_.readAt(next_, buffer_.get() + kept, reading);
        next_ += got;
        used_ += got;
        return used_ >= n;
    }

    Source& source_;
    std::uint64_t next_, end_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_ = 0, at_ = 0, used_ = 0;
};

std::uint32_t le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t le32(const std::uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

// One colour channel of a 16- or 32-bit pixel, widened to 8 bits by repeating its bits.
struct Channel {
    int shift = 0, bits = 0;

    static Channel fromMask(std::uint32_t mask) {
        return {std::countr_zero(mask), std::popcount(mask)};
    }
    std::uint32_t widen(std::uint32_t pixel) const {
        const std::uint32_t value =
            static_cast<std::uint32_t>((pixel >> shift) & ((std::uint64_t{1} << bits) - 1));
        if (bits >= 8)
            return value >> (bits - 8);
        std::uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits)
            wide = wide << bits | value;
        return wide >> ((8 + bits - 1) / bits * bits - 8);
    }
};

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t size = 0; // of the info header
    std::int64_t width = 0, height = 0;
    unsigned planes = 1;
    unsigned bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue

    bool topDown() const { return height < 0; }
    int rows() const { return static_cast<int>(height < 0 ? -height : height); }
    int columns() const { return static_cast<int>(width); }
    bool isRle() const { return compression == Rle8 || compression == Rle4; }
    bool core() const { return size == 12; }
    bool masksAfterHeader() const { return compression == BitFields && size == 40; }
    // Where the colour table starts: after the headers and the masks that follow them.
    std::uint64_t headersEnd() const {
        return FileHeaderSize + size + (masksAfterHeader() ? 12 : 0);
    }
};

bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A core header knows no compression and no 16 or 32 bits a pixel.
bool knownDepth(unsigned bits, bool core) {
    if (bits == 1 || bits == 4 || bits == 8 || bits == 24)
        return true;
    return !core && (bits == 16 || bits == 32);
}

// Contiguous, non-empty, within the pixel's bits, and no two sharing a bit.
bool validMasks(const std::array<std::uint32_t, 3>& masks, unsigned bitCount) {
    const std::uint64_t limit = std::uint64_t{1} << bitCount;
    for (const std::uint32_t mask : masks) {
        if (mask == 0 || mask >= limit)
            return false;
        const std::uint64_t run = mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0)
            return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

std::array<std::uint32_t, 3> readMasks(Source& source, const Header& h, const std::uint8_t* info) {
    if (h.compression != BitFields)
        return h.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    // After a 40-byte header the three masks follow it; the longer headers hold them.
    const std::vector<std::uint8_t> after =
        h.masksAfterHeader() ? source.readExactly(FileHeaderSize + 40, 12, why::MasksCut)
                             : std::vector<std::uint8_t>();
    const std::uint8_t* m = h.masksAfterHeader() ? after.data() : info + 40;
    return {le32(m), le32(m + 4), le32(m + 8)};
}

bool compressionFitsDepth(const Header& h) {
    switch (h.compression) {
    case Rle8:
        return h.bitCount == 8;
    case Rle4:
        return h.bitCount == 4;
    case BitFields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return true;
    }
}

void checkSize(const Header& h) {
    if (h.width <= 0 || h.height == 0)
        refuse(why::Size);
    if (h.topDown() && h.isRle())
        refuse(why::TopDownRle);
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > MaxBitmapSide || rows > MaxBitmapSide)
        throw BitmapError("Bitmap image is too large (" + std::to_string(h.width) + " \u00D7 " +
                          std::to_string(rows) + ")");
}

// The file header and the start of the info header: its signature first, so that a file of
// another format is named as such rather than as cut short.
std::vector<std::uint8_t> readStart(Source& source) {
    std::vector<std::uint8_t> start(FileHeaderSize + 4);
    const std::size_t got = source.readAt(0, start.data(), start.size());
    if (got >= 2 && (start[0] != 'B' || start[1] != 'M'))
        refuse(why::Magic);
    if (got < start.size())
        refuse(why::HeaderCut);
    return start;
}

void readInfoFields(Header& h, const std::vector<std::uint8_t>& info) {
    if (h.core()) {
        h.width = le16(&info[4]);
        h.height = le16(&info[6]);
        h.planes = le16(&info[8]);
        h.bitCount = le16(&info[10]);
        return;
    }
    h.width = static_cast<std::int32_t>(le32(&info[4]));
    h.height = static_cast<std::int32_t>(le32(&info[8]));
    h.planes = le16(&info[12]);
    h.bitCount = le16(&info[14]);
    h.compression = le32(&info[16]);
    h.coloursUsed = le32(&info[32]);
}

Header readHeader(Source& source) {
    const std::vector<std::uint8_t> start = readStart(source);
    Header h;
    h.pixelOffset = le32(&start[10]);
    h.size = le32(&start[14]);
    if (!knownHeaderSize(h.size))
        refuse(why::HeaderSize);
    const std::vector<std::uint8_t> info =
        source.readExactly(FileHeaderSize, h.size, why::HeaderCut);
    readInfoFields(h, info);
    if (h.planes != 1)
        refuse(why::Planes);
    if (!knownDepth(h.bitCount, h.core()))
        refuse(why::Depth);
    if (h.compression > BitFields)
        refuse(why::Compression);
    if (!compressionFitsDepth(h))
        refuse(why::CompressionDepth);
    checkSize(h);
    h.masks = readMasks(source, h, info.data());
    if (h.bitCount >= 16 && h.bitCount != 24 && !validMasks(h.masks, h.bitCount))
        refuse(why::Masks);
    if (h.pixelOffset < h.headersEnd())
        refuse(why::PixelOffset);
    return h;
}

// The declared entries (0: 2^bits; never more than 2^bits), as many of them as lie before the
// pixel data: the same rule at every image size. Indices past what was read stay black.
std::array<Rgb32, 256> readColourTable(Source& source, const Header& h) {
    std::array<Rgb32, 256> table;
    table.fill(Black);
    if (h.bitCount > 8)
        return table;
    const std::uint32_t capacity = 1u << h.bitCount;
    const std::uint32_t declared =
        h.coloursUsed == 0 ? capacity : std::min(h.coloursUsed, capacity);
    const std::size_t entrySize = h.core() ? 3 : 4;
    const std::uint64_t room = (h.pixelOffset - h.headersEnd()) / entrySize;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(declared, room));
    const std::vector<std::uint8_t> bytes =
        source.readExactly(h.headersEnd(), count * entrySize, why::TableCut);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[i * entrySize];
        table[i] = Black | static_cast<Rgb32>(e[2]) << 16 | static_cast<Rgb32>(e[1]) << 8 | e[0];
    }
    return table;
}

// The image with its rows allocated: indices for up to 8 bits a pixel, blue-green-red above.
Bitmap allocate(const Header& h) {
    Bitmap image;
    image.width = h.columns();
    image.height = h.rows();
    image.layout = h.bitCount <= 8 ? Bitmap::Layout::Indexed8 : Bitmap::Layout::Bgr24;
    const std::size_t bytesPerPixel = image.layout == Bitmap::Layout::Indexed8 ? 1 : 3;
    image.stride = (bytesPerPixel * static_cast<std::size_t>(image.width) + 3) & ~std::size_t{3};
    image.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(
        image.stride * static_cast<std::size_t>(image.height));
    return image;
}

std::uint8_t* rowOf(Bitmap& image, int y) {
    return image.bytes.get() + static_cast<std::size_t>(y) * image.stride;
}

void putBgr(std::uint8_t* out, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    out[0] = static_cast<std::uint8_t>(blue);
    out[1] = static_cast<std::uint8_t>(green);
    out[2] = static_cast<std::uint8_t>(red);
}

// 4-bit indices to one a byte, high nibble first. Eight at a time: the four bytes that hold them
// are spread to a byte pair each, the high nibble to the pair's first byte.
void unpackNibbles(const std::uint8_t* row, std::uint8_t* out, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8, row += 4, out += 8) {
        std::uint64_t spread = le32(row);
        spread = (spread | spread << 16) & 0x0000FFFF0000FFFFull;
        spread = (spread | spread << 8) & 0x00FF00FF00FF00FFull;
        const std::uint64_t pairs =
            (spread >> 4 & 0x000F000F000F000Full) | (spread & 0x000F000F000F000Full) << 8;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(out, &pairs, 8);
        else
            for (int b = 0; b < 8; ++b)
                out[b] = static_cast<std::uint8_t>(pairs >> (8 * b));
    }
    for (int i = 0; x < width; ++x, ++i)
        out[i] = static_cast<std::uint8_t>(i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2] & 0x0F);
}

// One stored row of 1, 4, 16 or 32 bits a pixel into the image's layout.
class RowDecoder {
public:
    explicit RowDecoder(const Header& h)
        : bitCount_(h.bitCount), width_(h.columns()), channels_{Channel::fromMask(h.masks[0]),
                                                                Channel::fromMask(h.masks[1]),
                                                                Channel::fromMask(h.masks[2])} {}

    void decode(const std::uint8_t* row, std::uint8_t* out) const {
        const int width = width_;
        if (bitCount_ == 16 || bitCount_ == 32) {
            const unsigned bytes = bitCount_ / 8;
            for (int x = 0; x < width; ++x, row += bytes, out += 3) {
                const std::uint32_t pixel = bytes == 2 ? le16(row) : le32(row);
                putBgr(out, channels_[0].widen(pixel), channels_[1].widen(pixel),
                       channels_[2].widen(pixel));
            }
            return;
        }
        // 1 or 4 bits an index, the leftmost pixel in the high bits
        if (bitCount_ == 4) {
            unpackNibbles(row, out, width);
            return;
        }
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(row[x / 8] >> (7 - x % 8) & 1);
    }

private:
    unsigned bitCount_;
    int width_;
    std::array<Channel, 3> channels_;
};

void reverseRows(Bitmap& image) {
    std::vector<std::uint8_t> spare(image.stride);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.data(), rowOf(image, top), image.stride);
        std::memcpy(rowOf(image, top), rowOf(image, bottom), image.stride);
        std::memcpy(rowOf(image, bottom), spare.data(), image.stride);
    }
}

Bitmap decodeRows(Source& source, const Header& h) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    const std::uint64_t size = stride * static_cast<std::uint64_t>(h.rows());
    if (h.pixelOffset + size > source.size())
        refuse(why::RowsCut);
    Bitmap image = allocate(h);
    if (stride == image.stride && (h.bitCount == 8 || h.bitCount == 24)) {
        // Stored as the image keeps it: one read, then the rows put top first.
        if (source.readAt(h.pixelOffset, image.bytes.get(), size) != size)
            refuse(why::Shrank);
        if (!h.topDown())
            reverseRows(image);
        return image;
    }
    Stream stream(source, h.pixelOffset, h.pixelOffset + size);
    const RowDecoder decoder(h);
    const std::size_t used =
        (image.layout == Bitmap::Layout::Indexed8 ? 1 : 3) * static_cast<std::size_t>(image.width);
    for (int stored = 0; stored < image.height; ++stored) {
        const int y = h.topDown() ? stored : image.height - 1 - stored;
        const std::uint8_t* row = stream.take(static_cast<std::size_t>(stride));
        if (!row)
            refuse(why::Shrank);
        std::uint8_t* out = rowOf(image, y);
        decoder.decode(row, out);
        std::memset(out + used, 0, image.stride - used); // the padding too is defined
    }
    return image;
}

// Paints an RLE stream's indices. x and y count from the bottom-left corner, as the stream does.
// A run that reaches the row's end draws no further and costs nothing more, so the time taken
// grows with the stream and the image, whatever counts the stream holds.
class RlePainter {
public:
    explicit RlePainter(Bitmap& image)
        : bottom_(rowOf(image, image.height - 1)), stride_(image.stride), width_(image.width),
          height_(image.height), row_(bottom_) {
        // What the stream skips keeps index 0, the colour table's first entry.
        std::memset(image.bytes.get(), 0, image.stride * static_cast<std::size_t>(image.height));
    }
    bool pastLastRow() const { return y_ >= height_; }
    bool rowFull() const { return x_ == width_; }
    // `count` indices from the current place: index(i) gives the i-th.
    template <typename Index> void paint(unsigned count, Index index) {
        const int drawn = room(count);
        for (int i = 0; i < drawn; ++i)
            row_[x_ + i] = index(static_cast<unsigned>(i));
        x_ += drawn;
    }
    // The same for one index `count` times, and for `count` indices as they are stored.
    void fill(unsigned count, std::uint8_t index) {
        const int drawn = room(count);
        std::memset(row_ + x_, index, static_cast<std::size_t>(drawn));
        x_ += drawn;
    }
    void copy(unsigned count, const std::uint8_t* indices) {
        const int drawn = room(count);
        std::memcpy(row_ + x_, indices, static_cast<std::size_t>(drawn));
        x_ += drawn;
    }
    void endLine() { moveTo(0, y_ + 1); }
    void move(unsigned dx, unsigned dy) {
        moveTo(std::min(x_ + static_cast<int>(dx), width_),
               std::min(y_ + static_cast<int>(dy), height_));
    }

private:
    int room(unsigned count) const { return std::min(static_cast<int>(count), width_ - x_); }
    void moveTo(int x, int y) {
        x_ = x;
        y_ = y;
        // Rows go up the image from the bottom one; past the last, nothing is drawn any more.
        row_ = bottom_ - static_cast<std::ptrdiff_t>(std::min(y_, height_ - 1)) *
                             static_cast<std::ptrdiff_t>(stride_);
    }

    std::uint8_t* bottom_;
    std::size_t stride_;
    int width_, height_;
    std::uint8_t* row_; // row y, counted from the bottom
    int x_ = 0, y_ = 0;
};

// The n-th index of a run of 4-bit indices: high nibble first.
std::uint8_t nibble(const std::uint8_t* bytes, unsigned n) {
    return static_cast<std::uint8_t>(n % 2 == 0 ? bytes[n / 2] >> 4 : bytes[n / 2] & 0x0F);
}

// Runs until end-of-bitmap or past the last row; a stream that ends before either is cut short.
Bitmap decodeRle(Source& source, const Header& h) {
    Bitmap image = allocate(h);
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

Bitmap decode(Source& source) {
    const Header h = readHeader(source);
    // The colour table lies before the pixels: a file cut short there is refused for it.
    const std::array<Rgb32, 256> colours = readColourTable(source, h);
    Bitmap image = h.isRle() ? decodeRle(source, h) : decodeRows(source, h);
    image.colours = colours;
    return image;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { platform::closeFile(fd); }
};

} // namespace

Bitmap decodeBitmap(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return decode(source);
}

Bitmap readBitmap(const std::filesystem::path& file) {
    const Descriptor opened{platform::openForReading(file)};
    std::uint64_t size = 0;
    const platform::FileKind kind = platform::kindOf(opened.fd, size, file);
    if (kind == platform::FileKind::Folder)
        throw FileError::fromErrno(file, EISDIR);
    if (kind != platform::FileKind::Regular)
        throw FileError(file, "Not a regular file"); // a FIFO or device is never read
    FileSource source(opened.fd, size, file);
    try {
        return decode(source);
    } catch (const BitmapError& error) {
        throw FileError(file, error.what());
    }
}
