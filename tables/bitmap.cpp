#include "bitmap.h"

#include "bytesink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* NotValid = "Bitmap image is not valid";
constexpr std::size_t FileHeaderSize = 14;
constexpr Rgb32 Black = 0xFF000000;

enum Compression : std::uint32_t { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

[[noreturn]] void refuse() {
    throw BitmapError(NotValid);
}

// Where the decoder's bytes come from: a file, read with pread, or bytes in memory.
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `n` bytes from `offset`; fewer only where the source ends.
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) = 0;

    // Exactly `n` bytes from `offset`, or the bitmap is cut short.
    std::vector<std::uint8_t> readExactly(std::uint64_t offset, std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        if (readAt(offset, bytes.data(), n) != n)
            refuse();
        return bytes;
    }
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t n) override {
        if (offset >= bytes_.size())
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
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(fd_, to + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw FileError::fromErrno(file_, errno);
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return done;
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
        const std::uint8_t* bytes = buffer_.data() + at_;
        at_ += n;
        return bytes;
    }

private:
    bool refill(std::size_t n) {
        const std::size_t kept = used_ - at_;
        buffer_.resize(std::max<std::size_t>({buffer_.size(), 2 * n, 128 * 1024}));
        std::memmove(buffer_.data(), buffer_.data() + at_, kept);
        at_ = 0;
        used_ = kept;
        const auto wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(buffer_.size() - kept, end_ > next_ ? end_ - next_ : 0));
        const std::size_t got = source_.readAt(next_, buffer_.data() + kept, wanted);
        next_ += got;
        used_ += got;
        return used_ >= n;
    }

    Source& source_;
    std::uint64_t next_, end_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0, used_ = 0;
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
    unsigned bitCount = 0;
    std::uint32_t compression = Rgb;
    std::uint32_t coloursUsed = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue

    bool topDown() const { return height < 0; }
    int rows() const { return static_cast<int>(height < 0 ? -height : height); }
    int columns() const { return static_cast<int>(width); }
    bool isRle() const { return compression == Rle8 || compression == Rle4; }
};

bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool knownDepth(unsigned bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Contiguous, non-empty, within the pixel's bits, and no two sharing a bit.
bool validMasks(const std::array<std::uint32_t, 3>& masks, unsigned bitCount) {
    const std::uint64_t limit = std::uint64_t{1} << bitCount;
    for (const std::uint32_t mask : masks) {
        const std::uint64_t run = mask >> std::countr_zero(mask);
        if (mask == 0 || mask >= limit || (run & (run + 1)) != 0)
            return false;
    }
    return (masks[0] & masks[1]) == 0 && (masks[0] & masks[2]) == 0 && (masks[1] & masks[2]) == 0;
}

std::array<std::uint32_t, 3> readMasks(Source& source, Header& h, const std::uint8_t* info) {
    if (h.compression != BitFields)
        return h.bitCount == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
    // After a 40-byte header the three masks follow it; the longer headers hold them.
    const std::vector<std::uint8_t> after =
        h.size == 40 ? source.readExactly(FileHeaderSize + 40, 12) : std::vector<std::uint8_t>();
    const std::uint8_t* m = h.size == 40 ? after.data() : info + 40;
    return {le32(m), le32(m + 4), le32(m + 8)};
}

bool compressionFitsDepth(const Header& h) {
    switch (h.compression) {
    case Rgb:
        return true;
    case Rle8:
        return h.bitCount == 8;
    case Rle4:
        return h.bitCount == 4;
    case BitFields:
        return h.bitCount == 16 || h.bitCount == 32;
    default:
        return false;
    }
}

void checkSize(const Header& h) {
    if (h.width <= 0 || h.height == 0 || (h.topDown() && h.isRle()))
        refuse();
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    if (h.width > MaxBitmapSide || rows > MaxBitmapSide)
        throw BitmapError("Bitmap image is too large (" + std::to_string(h.width) + " \u00D7 " +
                          std::to_string(rows) + ")");
}

Header readHeader(Source& source) {
    const std::vector<std::uint8_t> start = source.readExactly(0, FileHeaderSize + 4);
    if (start[0] != 'B' || start[1] != 'M')
        refuse();
    Header h;
    h.pixelOffset = le32(&start[10]);
    h.size = le32(&start[14]);
    if (!knownHeaderSize(h.size))
        refuse();
    const std::vector<std::uint8_t> info = source.readExactly(FileHeaderSize, h.size);
    if (h.size == 12) {
        h.width = le16(&info[4]);
        h.height = le16(&info[6]);
        h.bitCount = le16(&info[10]);
    } else {
        h.width = static_cast<std::int32_t>(le32(&info[4]));
        h.height = static_cast<std::int32_t>(le32(&info[8]));
        h.bitCount = le16(&info[14]);
        h.compression = le32(&info[16]);
        h.coloursUsed = le32(&info[32]);
    }
    if (!knownDepth(h.bitCount) || !compressionFitsDepth(h))
        refuse();
    checkSize(h);
    h.masks = readMasks(source, h, info.data());
    if (h.bitCount >= 16 && h.bitCount != 24 && !validMasks(h.masks, h.bitCount))
        refuse();
    return h;
}

// 256 entries, black past those the file holds.
using ColourTable = std::array<Rgb32, 256>;

ColourTable readColourTable(Source& source, const Header& h) {
    ColourTable table;
    table.fill(Black);
    if (h.bitCount > 8)
        return table;
    const std::uint32_t capacity = 1u << h.bitCount;
    const std::uint32_t count = h.coloursUsed == 0 ? capacity : std::min(h.coloursUsed, capacity);
    const std::size_t entrySize = h.size == 12 ? 3 : 4;
    const std::vector<std::uint8_t> bytes =
        source.readExactly(FileHeaderSize + h.size, count * entrySize);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = &bytes[i * entrySize];
        table[i] = Black | static_cast<Rgb32>(e[2]) << 16 | static_cast<Rgb32>(e[1]) << 8 | e[0];
    }
    return table;
}

Bitmap allocate(const Header& h) {
    Bitmap image;
    image.width = h.columns();
    image.height = h.rows();
    image.pixels = std::make_unique_for_overwrite<Rgb32[]>(static_cast<std::size_t>(image.width) *
                                                           static_cast<std::size_t>(image.height));
    return image;
}

// One stored row of an uncompressed bitmap into `out`.
class RowDecoder {
public:
    RowDecoder(const Header& h, const ColourTable& table)
        : bitCount_(h.bitCount), width_(h.columns()),
          table_(table), channels_{Channel::fromMask(h.masks[0]), Channel::fromMask(h.masks[1]),
                                   Channel::fromMask(h.masks[2])},
          plainRgb32_(h.bitCount == 32 && h.compression == Rgb) {}

    void decode(const std::uint8_t* row, Rgb32* out) const {
        switch (bitCount_) {
        case 24:
            for (int x = 0; x < width_; ++x, row += 3)
                out[x] = Black | static_cast<Rgb32>(row[2]) << 16 |
                         static_cast<Rgb32>(row[1]) << 8 | row[0];
            return;
        case 8:
            for (int x = 0; x < width_; ++x)
                out[x] = table_[row[x]];
            return;
        case 16:
            for (int x = 0; x < width_; ++x)
                out[x] = fromMasks(le16(row + 2 * x));
            return;
        case 32:
            for (int x = 0; x < width_; ++x)
                out[x] = plainRgb32_ ? Black | le32(row + 4 * x) : fromMasks(le32(row + 4 * x));
            return;
        default: // 1 or 4 bits an index, the leftmost pixel in the high bits
            const unsigned perByte = 8 / bitCount_, mask = (1u << bitCount_) - 1;
            for (int x = 0; x < width_; ++x) {
                const unsigned shift = 8 - bitCount_ * (x % perByte + 1);
                out[x] = table_[(row[x / perByte] >> shift) & mask];
            }
        }
    }

private:
    Rgb32 fromMasks(std::uint32_t pixel) const {
        return Black | channels_[0].widen(pixel) << 16 | channels_[1].widen(pixel) << 8 |
               channels_[2].widen(pixel);
    }

    unsigned bitCount_;
    int width_;
    const ColourTable& table_;
    std::array<Channel, 3> channels_;
    bool plainRgb32_;
};

Bitmap decodeRows(Source& source, const Header& h, const ColourTable& table) {
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
    const std::uint64_t end = h.pixelOffset + stride * static_cast<std::uint64_t>(h.rows());
    if (end > source.size())
        refuse();
    Bitmap image = allocate(h);
    Stream stream(source, h.pixelOffset, end);
    const RowDecoder decoder(h, table);
    for (int stored = 0; stored < image.height; ++stored) {
        const int y = h.topDown() ? stored : image.height - 1 - stored;
        const std::uint8_t* row = stream.take(static_cast<std::size_t>(stride));
        if (!row)
            refuse(); // the file shrank while being read
        decoder.decode(row, image.pixels.get() + static_cast<std::size_t>(y) * image.width);
    }
    return image;
}

// Paints an RLE stream's pixels. x and y count from the bottom-left corner, as the stream does.
class RlePainter {
public:
    RlePainter(Bitmap& image, const ColourTable& table) : image_(image), table_(table) {
        std::fill_n(image.pixels.get(),
                    static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                    table[0]);
    }
    bool pastLastRow() const { return y_ >= image_.height; }
    void put(unsigned index) {
        if (x_ < image_.width && y_ < image_.height)
            image_.pixels[static_cast<std::size_t>(image_.height - 1 - y_) * image_.width + x_] =
                table_[index];
        x_ = std::min(x_ + 1, image_.width); // beyond the row's end nothing more is drawn
    }
    void endLine() {
        x_ = 0;
        ++y_;
    }
    void move(unsigned dx, unsigned dy) {
        x_ = std::min(x_ + static_cast<int>(dx), image_.width);
        y_ = std::min(y_ + static_cast<int>(dy), image_.height);
    }

private:
    Bitmap& image_;
    const ColourTable& table_;
    int x_ = 0, y_ = 0;
};

// The n-th index of a run of 4-bit indices: high nibble first.
unsigned nibble(const std::uint8_t* bytes, unsigned n) {
    return n % 2 == 0 ? bytes[n / 2] >> 4 : bytes[n / 2] & 0x0F;
}

// Runs until end-of-bitmap or past the last row; a stream that ends before either is cut short.
Bitmap decodeRle(Source& source, const Header& h, const ColourTable& table) {
    Bitmap image = allocate(h);
    RlePainter painter(image, table);
    Stream stream(source, h.pixelOffset, source.size());
    const bool four = h.compression == Rle4;
    while (!painter.pastLastRow()) {
        const std::uint8_t* code = stream.take(2);
        if (!code)
            refuse();
        const unsigned count = code[0], value = code[1];
        if (count > 0) { // a run of one index, or for RLE4 two alternating
            const std::uint8_t pair[1] = {static_cast<std::uint8_t>(value)};
            for (unsigned i = 0; i < count; ++i)
                painter.put(four ? nibble(pair, i % 2) : value);
        } else if (value == 0) {
            painter.endLine();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const std::uint8_t* delta = stream.take(2);
            if (!delta)
                refuse();
            painter.move(delta[0], delta[1]);
        } else { // `value` indices as they are, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::uint8_t* run = stream.take(bytes + bytes % 2);
            if (!run)
                refuse();
            for (unsigned i = 0; i < value; ++i)
                painter.put(four ? nibble(run, i) : run[i]);
        }
    }
    return image;
}

Bitmap decode(Source& source) {
    const Header h = readHeader(source);
    const ColourTable table = readColourTable(source, h);
    return h.isRle() ? decodeRle(source, h, table) : decodeRows(source, h, table);
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

} // namespace

Bitmap decodeBitmap(std::span<const std::uint8_t> bytes) {
    MemorySource source(bytes);
    return decode(source);
}

Bitmap readBitmap(const std::filesystem::path& file) {
    // O_NONBLOCK: a FIFO would wait for a writer; it is refused below without being read.
    const Descriptor opened{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (opened.fd < 0)
        throw FileError::fromErrno(file, errno);
    struct stat info {};
    if (::fstat(opened.fd, &info) != 0)
        throw FileError::fromErrno(file, errno);
    if (S_ISDIR(info.st_mode))
        throw FileError::fromErrno(file, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw FileError(file, "Not a regular file");
    FileSource source(opened.fd, static_cast<std::uint64_t>(info.st_size), file);
    try {
        return decode(source);
    } catch (const BitmapError& error) {
        throw FileError(file, error.what());
    }
}
