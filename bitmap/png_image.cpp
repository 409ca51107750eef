#include "png_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace bmp {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What libpng reads from and reports to: plain data only, since libpng reports an error by
// jumping back to the function that called it. Reads go through a buffer of ReadPiece bytes, so
// that libpng's many small reads (4 and 8 bytes a chunk) cost no call to the system each.
constexpr std::size_t ReadPiece = 1 << 16;
struct PngSession {
    Source* source;
    std::uint64_t at;     // where the buffer's next fill is read from
    std::uint8_t* buffer; // ReadPiece bytes
    std::size_t have, used;
    std::exception_ptr* failure; // a read that failed, thrown once libpng has returned
    png_structp png;
    png_infop info;
    char message[160];
};

// Fills the buffer; false at the end of the file, or where the read failed.
bool fill(PngSession& session) {
    try {
        session.have = session.source->readAt(session.at, session.buffer, ReadPiece);
    } catch (...) {
        *session.failure = std::current_exception();
        session.have = 0;
    }
    session.at += session.have;
    session.used = 0;
    return session.have > 0;
}

void readBytes(png_structp png, png_bytep to, png_size_t n) {
    auto& session = *static_cast<PngSession*>(png_get_io_ptr(png));
    while (n > 0) {
        if (session.used == session.have && !fill(session))
            png_error(png, "the file ends inside the image");
        const std::size_t piece = std::min<std::size_t>(n, session.have - session.used);
        std::memcpy(to, session.buffer + session.used, piece);
        session.used += piece;
        to += piece;
        n -= piece;
    }
}

[[noreturn]] void keepError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", text);
    std::longjmp(png_jmpbuf(png), 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// A PNG costs what its pixels need and no more: chunks that invmap does not use (text, colour
// profiles, anything unknown) are skipped unread, whatever length they declare, and nothing
// larger than the largest image is allocated for a chunk.
void limitWhatItMayCost(png_structp png) {
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1); // all but the five
    png_set_user_limits(png, MaxBitmapSide, MaxBitmapSide);
    png_set_chunk_cache_max(png, 16);
    png_set_chunk_malloc_max(png, 1 << 20);
}

// The width and height that the first chunk declares, where it is a whole header, its checksum
// right, and both fit its 31 bits: so that the size is refused in invmap's words before libpng
// sees it.
bool declaredSize(Source& source, png_uint_32& width, png_uint_32& height) {
    std::uint8_t start[33] = {}; // signature, then length, "IHDR", 13 bytes and the checksum
    if (source.readAt(0, start, sizeof start) != sizeof start || png_get_uint_32(start + 8) != 13 ||
        std::memcmp(start + 12, "IHDR", 4) != 0 ||
        crc32(crc32(0, nullptr, 0), start + 12, 17) != png_get_uint_32(start + 29))
        return false;
    width = png_get_uint_32(start + 16);
    height = png_get_uint_32(start + 20);
    return width <= PNG_UINT_31_MAX && height <= PNG_UINT_31_MAX;
}

[[noreturn]] void refuseSize(png_uint_32 width, png_uint_32 height) {
    throw BitmapError("PNG image is too large (" + std::to_string(width) + " \u00D7 " +
                      std::to_string(height) + ")");
}

// How the PNG stores a pixel, before libpng widens it.
PixelFormat storedFormat(png_structp png, png_infop info) {
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    PixelFormat format;
    format.bitsPerPixel = depth * png_get_channels(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE)
        format.kind = PixelFormat::Kind::Indexed;
    else {
        format.kind = (type & PNG_COLOR_MASK_COLOR) != 0 ? PixelFormat::Kind::Direct
                                                         : PixelFormat::Kind::Grey;
        format.channelBits = {depth, depth, depth};
    }
    return format;
}

// The header, and libpng told to give 8-bit blue, green, red rows of the stored values, and alpha
// after each pixel where the image has it. False on an error, whose words are in session.message.
bool readHeader(PngSession& session, png_uint_32& width, png_uint_32& height, bool& hasAlpha,
                PixelFormat& format) {
    if (setjmp(png_jmpbuf(session.png)))
        return false;
    png_set_read_fn(session.png, &session, readBytes);
    limitWhatItMayCost(session.png);
    png_read_info(session.png, session.info);
    width = png_get_image_width(session.png, session.info);
    height = png_get_image_height(session.png, session.info);
    hasAlpha = (png_get_color_type(session.png, session.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
               png_get_valid(session.png, session.info, PNG_INFO_tRNS) != 0;
    format = storedFormat(session.png, session.info);
    png_set_expand(session.png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(session.png);
    png_set_gray_to_rgb(session.png);
    png_set_bgr(session.png);
    png_set_interlace_handling(session.png);
    png_read_update_info(session.png, session.info);
    return true;
}

bool readRows(PngSession& session, png_bytepp rows) {
    if (setjmp(png_jmpbuf(session.png)))
        return false;
    png_read_image(session.png, rows);
    png_read_end(session.png, nullptr);
    return true;
}

// A read that failed is thrown as it is; anything else is libpng's reason.
[[noreturn]] void refusePng(const PngSession& session) {
    if (*session.failure)
        std::rethrow_exception(*session.failure);
    throw BitmapError(std::string("PNG image is not valid: ") + session.message);
}

// Destroys libpng's structures on every way out.
struct SessionGuard {
    PngSession& session;
    ~SessionGuard() { png_destroy_read_struct(&session.png, &session.info, nullptr); }
};

} // namespace

bool hasPngSignature(const std::uint8_t* start, std::size_t n) {
    return n >= sizeof Signature && std::memcmp(start, Signature, sizeof Signature) == 0;
}

Bitmap decodePng(Source& source, KeptArea area) {
    png_uint_32 width = 0, height = 0;
    if (declaredSize(source, width, height) && (width > MaxBitmapSide || height > MaxBitmapSide))
        refuseSize(width, height);
    const auto buffer = std::make_unique<std::uint8_t[]>(ReadPiece);
    std::exception_ptr failure;
    PngSession session{&source, 0, buffer.get(), 0, 0, &failure, nullptr, nullptr, {}};
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, keepError, ignoreWarning);
    if (!session.png)
        throw std::bad_alloc();
    const SessionGuard guard{session};
    session.info = png_create_info_struct(session.png);
    if (!session.info)
        throw std::bad_alloc();
    bool hasAlpha = false;
    PixelFormat format;
    if (!readHeader(session, width, height, hasAlpha, format))
        refusePng(session);
    if (width > MaxBitmapSide || height > MaxBitmapSide)
        refuseSize(width, height);
    Bitmap image;
    image.kept = area;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.layout = Bitmap::Layout::Bgr24;
    image.format = format;
    image.stride = (3 * static_cast<std::size_t>(image.keptWidth()) + 3) & ~std::size_t{3};
    image.bytes = std::make_unique<std::uint8_t[]>(image.stride * image.keptHeight()); // zero pad
    // libpng writes whole rows, and an interlaced image's passes each add to them: the kept rows
    // whole, and every other row into one spare that is never read.
    const std::size_t channels = hasAlpha ? 4 : 3;
    const std::size_t rowBytes = channels * static_cast<std::size_t>(width);
    const auto kept = static_cast<png_uint_32>(image.keptHeight());
    const auto keptRows = std::make_unique<std::uint8_t[]>(rowBytes * kept);
    const auto spare = std::make_unique<std::uint8_t[]>(rowBytes);
    std::vector<png_bytep> rows(height, spare.get());
    for (png_uint_32 y = 0; y < kept; ++y)
        rows[y] = keptRows.get() + y * rowBytes;
    if (!readRows(session, rows.data()))
        refusePng(session);
    const auto keptWidth = static_cast<std::size_t>(image.keptWidth());
    if (!hasAlpha) {
        for (png_uint_32 y = 0; y < kept; ++y)
            std::memcpy(image.bytes.get() + y * image.stride, rows[y], 3 * keptWidth);
        return image;
    }
    image.alpha = std::make_unique<std::uint8_t[]>(keptWidth * kept);
    for (png_uint_32 y = 0; y < kept; ++y)
        for (std::size_t x = 0; x < keptWidth; ++x) {
            std::memcpy(image.bytes.get() + y * image.stride + 3 * x, rows[y] + 4 * x, 3);
            image.alpha[y * keptWidth + x] = rows[y][4 * x + 3];
        }
    return image;
}

} // namespace bmp
