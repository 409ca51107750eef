#include "png_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

namespace bmp {

namespace {

constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// What libpng reads from and reports to: plain data only, since libpng reports an error by
// jumping back to the function that called it.
struct PngSession {
    Source* source;
    std::uint64_t at;
    png_structp png;
    png_infop info;
    char message[160];
};

void readBytes(png_structp png, png_bytep to, png_size_t n) {
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    const std::size_t got = session->source->readAt(session->at, to, n);
    session->at += got;
    if (got != n)
        png_error(png, "the file ends inside the image");
}

[[noreturn]] void keepError(png_structp png, png_const_charp text) {
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(session->message, sizeof session->message, "%s", text);
    std::longjmp(png_jmpbuf(png), 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The header, and libpng told to give 8-bit blue, green, red rows of the stored values. False on
// an error, whose words are in session.message.
bool readHeader(PngSession& session, png_uint_32& width, png_uint_32& height) {
    if (setjmp(png_jmpbuf(session.png)))
        return false;
    png_set_read_fn(session.png, &session, readBytes);
    png_read_info(session.png, session.info);
    width = png_get_image_width(session.png, session.info);
    height = png_get_image_height(session.png, session.info);
    png_set_expand(session.png); // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(session.png);
    png_set_strip_alpha(session.png);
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

[[noreturn]] void refusePng(const char* reason) {
    throw BitmapError(std::string("PNG image is not valid: ") + reason);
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

Bitmap decodePng(Source& source) {
    PngSession session{&source, 0, nullptr, nullptr, {}};
    session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, keepError, ignoreWarning);
    if (!session.png)
        throw std::bad_alloc();
    const SessionGuard guard{session};
    session.info = png_create_info_struct(session.png);
    if (!session.info)
        throw std::bad_alloc();
    png_uint_32 width = 0, height = 0;
    if (!readHeader(session, width, height))
        refusePng(session.message);
    if (width > MaxBitmapSide || height > MaxBitmapSide)
        throw BitmapError("PNG image is too large (" + std::to_string(width) + " \u00D7 " +
                          std::to_string(height) + ")");
    Bitmap image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.layout = Bitmap::Layout::Bgr24;
    image.stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    image.bytes = std::make_unique<std::uint8_t[]>(image.stride * height); // padding zero
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = image.bytes.get() + y * image.stride;
    if (!readRows(session, rows.data()))
        refusePng(session.message);
    return image;
}

} // namespace bmp
