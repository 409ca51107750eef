#include "png_preview.h"

#include "pending_file.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace {

// The frame as indices into the colours it shows, in order of first appearance: at most 64,
// since every pixel is a texel's colour.
IndexedImage indexedFrame(const Frame& frame, int scale) {
    IndexedImage indexed{FrameWidth * scale, FrameHeight * scale, {}, {}};
    std::array<std::array<std::uint8_t, FrameWidth>, FrameHeight> at{};
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb pixel = frame.at(x, y);
            const auto found = std::find(indexed.colours.begin(), indexed.colours.end(), pixel);
            at[y][x] = static_cast<std::uint8_t>(found - indexed.colours.begin());
            if (found == indexed.colours.end())
                indexed.colours.push_back(pixel);
        }
    indexed.indices.resize(static_cast<std::size_t>(indexed.width) * indexed.height);
    for (int y = 0; y < indexed.height; ++y)
        for (int x = 0; x < indexed.width; ++x)
            indexed.indices[static_cast<std::size_t>(y) * indexed.width + x] =
                at[y / scale][x / scale];
    return indexed;
}

// The fewest bits a pixel that tell `colours` apart.
int bitDepthFor(std::size_t colours) {
    return colours <= 2 ? 1 : (colours <= 4 ? 2 : (colours <= 16 ? 4 : 8));
}

// Where libpng puts the file: a buffer sized beforehand, so that writing never allocates.
struct Output {
    std::uint8_t* bytes;
    std::size_t capacity, size;
    bool full;
};

void putBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    if (length > out->capacity - out->size) {
        out->full = true;
        png_error(png, "the encoded image is larger than expected");
    }
    std::copy_n(data, length, out->bytes + out->size);
    out->size += length;
}

void flushNothing(png_structp) {}

// libpng reports its errors by jumping back here: only plain data lives in this function, so
// that the jump skips no destructor. Returns null, or libpng's message.
const char* encode(const std::vector<png_color>& colours, png_uint_32 width, png_uint_32 height,
                   const std::vector<png_bytep>& rows, Output& out) {
    static thread_local char message[128];
    message[0] = '\0';
    png_structp png = png_create_write_struct(
        PNG_LIBPNG_VER_STRING, message,
        [](png_structp p, png_const_charp text) {
            auto* kept = static_cast<char*>(png_get_error_ptr(p));
            std::snprintf(kept, 128, "%s", text);
            std::longjmp(png_jmpbuf(p), 1);
        },
        nullptr);
    if (!png)
        return "PNG encoding failed";
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return message[0] ? message : "PNG encoding failed";
    }
    png_set_write_fn(png, &out, putBytes, flushNothing);
    // The smallest file zlib makes of rows that repeat: each row as it is, coded at the
    // strongest level.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_set_compression_mem_level(png, 9);
    png_set_IHDR(png, info, width, height, bitDepthFor(colours.size()), PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_write_info(png, info);
    png_set_packing(png); // one index a byte in, packed to the bit depth
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

} // namespace

void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file) {
    writeFramePng(renderFrame(tables, texture, counter), scale, file);
}

void writeFramePng(const Frame& frame, int scale, const std::filesystem::path& file) {
    writeIndexedPng(indexedFrame(frame, scale), file);
}

std::vector<std::uint8_t> encodedIndexedPng(const IndexedImage& image,
                                            const std::filesystem::path& file) {
    const auto width = static_cast<png_uint_32>(image.width);
    const auto height = static_cast<png_uint_32>(image.height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(image.indices.data()) + static_cast<std::size_t>(y) * width;
    std::vector<png_color> colours;
    for (const Rgb& c : image.colours)
        colours.push_back({c.r, c.g, c.b});
    // Never more than the rows as they are, stored, with room for the chunks around them.
    std::vector<std::uint8_t> encoded(image.indices.size() * 2 + 4096);
    Output out{encoded.data(), encoded.size(), 0, false};
    if (const char* problem = encode(colours, width, height, rows, out))
        throw FileError(file, problem);
    encoded.resize(out.size);
    return encoded;
}

void writeIndexedPng(const IndexedImage& image, const std::filesystem::path& file,
                     OlderFile older) {
    const std::vector<std::uint8_t> encoded = encodedIndexedPng(image, file);
    PendingFile pending(file, older);
    pending.sink().put(encoded);
    pending.complete();
}

PreviewSize pngPreviewSize(const InversionTables& tables, const Palette& texture,
                           std::int32_t counter, int scale) {
    const IndexedImage image = indexedFrame(renderFrame(tables, texture, counter), scale);
    return {encodedIndexedPng(image, "preview.png").size(), true};
}
