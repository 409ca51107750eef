/*
 * Builds PNG files in memory in two ways. Some functions hand pixels to libpng's simplified write
 * API, which chooses the chunks and the compression; the others join signature and chunks byte by
 * byte, so that a file can also declare sizes or lengths that are false. On that second path,
 * header fields and deflated rows pass through one chunk builder that adds length, type and
 * checksum. The hostile files are made from the same pieces, some altered once built.
 */
#include "png_fixture.h"

#include <algorithm>
#include <string_view>
#include <zlib.h>

namespace testing_support {

namespace {

// PNG numbers stand high byte first, so 0x7FFFFFFF goes out as 7F FF FF FF on every machine.
void putBigEndian(Bytes& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The sizes go in unchecked, so that a test can ask for a width of 0x80000000. Two sizes of 4
// bytes and the 5 below make IHDR's 13.
Bytes header(std::uint32_t width, std::uint32_t height) {
    Bytes data;
    putBigEndian(data, width);
    putBigEndian(data, height);
    data.insert(data.end(), {8, 0, 0, 0, 0}); // 8-bit grey, deflate, no filter, not interlaced
    return pngChunk("IHDR", data);
}

// The rows of a grey image, each its filter byte 0 and its pixels, deflated.
Bytes greyPixels(std::uint32_t width, std::uint32_t height) {
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), width, 0x80);
    }
    // compressBound gives room for the worst case; compress sets size to the bytes really written,
    // and the resize keeps unused ones out of the chunk.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    Bytes deflated(size);
    compress(deflated.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    deflated.resize(size);
    return deflated;
}

// A text chunk's data of `length` bytes: the keyword "Comment", its NUL, then text.
Bytes text(std::size_t length) {
    // The explicit length keeps the NUL, at which a view made from the bare literal would stop.
    constexpr std::string_view keyword("Comment\0", 8);
    // A length below 8 still gets the whole keyword, so the copy stays inside the buffer; text(20)
    // is the 8 and 12 times x.
    Bytes data(std::max(length, keyword.size()), 'x');
    std::copy(keyword.begin(), keyword.end(), data.begin());
    return data;
}

Bytes emptyChunks(int count) {
    Bytes storm;
    const Bytes one = pngChunk("stRm", {});
    for (int i = 0; i < count; ++i)
        storm.insert(storm.end(), one.begin(), one.end());
    return storm;
}

} // namespace

// Fills an indexed, 8-bit or 16-bit buffer by the format's flags, then lets libpng encode it. A
// palette format needs at most 256 colours, as an index is one byte.
Bytes pngOf(const Picture& picture, png_uint_32 format, std::uint8_t alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = format;
    const std::size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
    Bytes bytes8;
    std::vector<std::uint16_t> bytes16;
    Bytes colourMap;
    const std::vector<Rgb32> colours = coloursOf(picture);
    for (const Rgb32 p : picture.pixels) {
        // Grey is the red channel; alpha, where the format has it, follows the colour.
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(p >> 16),
                                      static_cast<std::uint8_t>(p >> 8),
                                      static_cast<std::uint8_t>(p), alpha};
        const std::uint8_t ga[2] = {rgba[0], alpha};
        // Both arrays end in alpha, so the channel count decides whether it is written: 3 of rgba
        // stops before it, 4 takes it, and likewise 1 or 2 of ga.
        const std::uint8_t* channel = (format & PNG_FORMAT_FLAG_COLOR) ? rgba : ga;
        if (format & PNG_FORMAT_FLAG_COLORMAP) {
            bytes8.push_back(static_cast<std::uint8_t>(
                std::find(colours.begin(), colours.end(), p) - colours.begin()));
        } else {
            for (std::size_t c = 0; c < channels; ++c) {
                // Times 257 repeats the byte: 0x80 becomes 0x8080, and 255 becomes 65535, the top
                // of the range.
                if (format & PNG_FORMAT_FLAG_LINEAR)
                    bytes16.push_back(static_cast<std::uint16_t>(channel[c] * 257));
                else
                    bytes8.push_back(channel[c]);
            }
        }
    }
    // The entries must keep the order of colours, since the indices above are positions in it.
    for (const Rgb32 c : colours) {
        for (const int shift : {16, 8, 0})
            colourMap.push_back(static_cast<std::uint8_t>(c >> shift));
        if (format & PNG_FORMAT_FLAG_ALPHA)
            colourMap.push_back(alpha); // written as a tRNS chunk
    }
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    const void* pixels = (format & PNG_FORMAT_FLAG_LINEAR)
                             ? static_cast<const void*>(bytes16.data())
                             : static_cast<const void*>(bytes8.data());
    png_alloc_size_t size = 0;
    // This macro takes the image itself, not its address, and sets size to what the file needs, so
    // it must run before the buffer is made. Stride 0 means rows without gaps; the 0 before the
    // pixels keeps 16-bit samples at 16 bits.
    png_image_write_get_memory_size(image, size, 0, pixels, 0, colourMap.data());
    Bytes file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels, 0, colourMap.data());
    file.resize(size);
    png_image_free(&image);
    return file;
}

Bytes rgbaPngOf(const Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels;
    // The top byte goes last: 0x80112233 is written as 11 22 33 80.
    for (const Rgb32 p : picture.pixels)
        for (const int shift : {16, 8, 0, 24})
            pixels.push_back(static_cast<std::uint8_t>(p >> shift));
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
    Bytes file(size);
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
    file.resize(size);
    png_image_free(&image);
    return file;
}

Bytes pngChunkDeclaring(const char* type, std::uint32_t declared, const Bytes& data) {
    Bytes chunk;
    putBigEndian(chunk, declared);
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, hence the 4 bytes skipped. It is taken
    // from the data really there, so a false length changes the length field alone.
    putBigEndian(chunk, static_cast<std::uint32_t>(
                            crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    return chunk;
}

Bytes pngChunk(const char* type, const Bytes& data) {
    return pngChunkDeclaring(type, static_cast<std::uint32_t>(data.size()), data);
}

Bytes greyPng(std::uint32_t width, std::uint32_t height, const Bytes& before) {
    return Signature + header(width, height) + before +
           pngChunk("IDAT", greyPixels(width, height)) + pngChunk("IEND", {});
}

std::vector<HostilePng> hostilePngs() {
    const std::string ends = "PNG image is not valid: the file ends inside the image";
    // A chunk that declares 2^31 - 1 bytes and ends the file: 44 bytes in all.
    const auto huge = [](const char* type) {
        return Signature + header(1, 1) + pngChunkDeclaring(type, 0x7FFFFFFF, {});
    };
    // The flipped bit lies in the last byte of the chunk's checksum, so the text itself stays
    // intact.
    Bytes badAncillary = pngChunk("tEXt", text(20));
    badAncillary.back() ^= 1;
    Bytes badPixels = greyPng(64, 64);
    badPixels[badPixels.size() - 13] ^= 1; // the image data's checksum, before IEND's 12 bytes
    // Cutting 20 bytes from this one takes IEND's 12, the image data's checksum of 4 and the last
    // 4 bytes of the deflated data.
    const Bytes whole = greyPng(64, 64);
    // The sizes test both sides of a limit: 8192 is to be read and 8193 refused, and 0x80000000 is
    // one more than PNG's largest number. Files refused for their header need no pixels.
    return {
        {"huge text", huge("tEXt"), ends},
        {"huge compressed text", huge("zTXt"), ends},
        {"huge international text", huge("iTXt"), ends},
        {"huge suggested palette", huge("sPLT"), ends},
        {"huge colour profile", huge("iCCP"), ends},
        {"huge unknown chunk", huge("vpAg"), ends},
        {"ten megabytes of text", greyPng(64, 64, pngChunk("tEXt", text(10 << 20))), {}},
        {"a storm of empty chunks", greyPng(64, 64, emptyChunks(100000)), {}},
        {"a text chunk with a bad checksum", greyPng(64, 64, badAncillary), {}},
        {"image data with a bad checksum", badPixels, "PNG image is not valid: IDAT: CRC error"},
        {"cut inside the image data", Bytes(whole.begin(), whole.end() - 20), ends},
        {"the largest side", greyPng(8192, 1), {}},
        {"one past the largest side", greyPng(1, 8193), "PNG image is too large (1 \u00D7 8193)"},
        {"a million and one on a side", Signature + header(1000001, 1),
         "PNG image is too large (1000001 \u00D7 1)"},
        {"a width past 31 bits", Signature + header(0x80000000, 1),
         "PNG image is not valid: PNG unsigned integer out of range"},
        {"a height past 31 bits", Signature + header(1, 0x80000000),
         "PNG image is not valid: PNG unsigned integer out of range"},
        {"no header first", Signature + pngChunk("IDAT", greyPixels(1, 1)),
         "PNG image is not valid: IDAT: Missing IHDR before IDAT"},
        {"a chunk of a header's length first, of another kind",
         Signature + pngChunk("tIME", Bytes(13, 1)) + header(1, 1), ends},
        {"the largest a header holds", Signature + header(0x7FFFFFFF, 0x7FFFFFFF),
         "PNG image is too large (2147483647 \u00D7 2147483647)"},
    };
}

} // namespace testing_support
