#include "bitmap.h"

#include "platform.h"
#include "png_image.h"
#include "rle.h"
#include "rows.h"

#include <cerrno>

using namespace bmp;

namespace {

Bitmap decode(Source& source, KeptArea kept) {
    std::uint8_t start[8] = {};
    if (hasPngSignature(start, source.readAt(0, start, sizeof start)))
        return decodePng(source, kept);
    const Header h = readHeader(source);
    // The colour table lies before the pixels: a file cut short there is refused for it.
    const std::array<Rgb32, 256> colours = readColourTable(source, h);
    Bitmap image = h.isRle() ? decodeRle(source, h, kept) : decodeRows(source, h, kept);
    image.colours = colours;
    return image;
}

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { platform::closeFile(fd); }
};

} // namespace

Bitmap decodeBitmap(std::span<const std::uint8_t> bytes, KeptArea kept) {
    MemorySource source(bytes);
    return decode(source, kept);
}

Bitmap readBitmap(const std::filesystem::path& file, KeptArea kept) {
    const Descriptor opened{platform::openForReading(file)};
    std::uint64_t size = 0;
    const platform::FileKind kind = platform::kindOf(opened.fd, size, file);
    if (kind == platform::FileKind::Folder)
        throw FileError::fromErrno(file, EISDIR);
    if (kind != platform::FileKind::Regular)
        throw FileError(file, "Not a regular file"); // a FIFO or device is never read
    FileSource source(opened.fd, size, file);
    try {
        return decode(source, kept);
    } catch (const BitmapError& error) {
        throw FileError(file, error.what());
    }
}
