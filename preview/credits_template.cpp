/*
 * Builds one indexed image in memory and saves it in the format that the file name's ending picks.
 * Both formats start from the same creditsTemplate() image: the PNG writer takes it as it is,
 * while the bitmap is laid out byte by byte in a string first. The ending is checked before any
 * image is built or file opened, so a refused name costs nothing.
 */
#include "credits_template.h"

#include "bitmap.h"
#include "file_error.h"
#include "pending_file.h"
#include "platform.h"
#include "texture.h"

#include <cerrno>
#include <span>

TemplateFormat templateFormatOf(const std::filesystem::path& file) {
    const std::string ending = lowerEnding(file);
    if (ending == ".bmp")
        return TemplateFormat::Bitmap;
    if (ending == ".png")
        return TemplateFormat::Png;
    return TemplateFormat::None;
}

IndexedImage creditsTemplate() {
    IndexedImage image{KeptWidth, KeptHeight, {}, {}};
    // The order of this table fixes the pixel indices: an index is the colour's place in
    // CodedColours, one less than its code.
    for (const CodedColour& coded : CodedColours)
        image.colours.push_back({redOf(coded.colour), greenOf(coded.colour), blueOf(coded.colour)});
    image.indices.assign(static_cast<std::size_t>(image.width) * image.height, 0); // black
    constexpr int Reach = TextureSize * SampleSpacing;
    // Integer division gives the block, and the sum of its row and column the index. Pixel (17, 9)
    // with a spacing of 8 is in column 2, row 1: index 3, code 4.
    for (int y = 0; y < Reach; ++y)
        for (int x = 0; x < Reach; ++x)
            image.indices[static_cast<std::size_t>(y) * image.width + x] =
                static_cast<std::uint8_t>((y / SampleSpacing + x / SampleSpacing) %
                                          CodedColours.size());
    return image;
}

namespace {

// Appends the low `size` bytes of the value, lowest first, whatever the host's byte order: 2835 is
// 0x0B13, so four bytes give 13 0B 00 00.
void putLe(std::string& bytes, std::uint32_t value, int size) {
    for (int k = 0; k < size; ++k)
        bytes += static_cast<char>(value >> (8 * k) & 0xFF);
}

} // namespace

std::string templateBitmapBytes() {
    const IndexedImage image = creditsTemplate();
    const auto colours = static_cast<std::uint32_t>(image.colours.size());
    // File header, info header, then four bytes a colour: with five colours the pixels start at
    // byte 74.
    const std::uint32_t pixelOffset = 14 + 40 + 4 * colours;
    const auto pixelBytes = static_cast<std::uint32_t>(image.indices.size()); // 448: no padding
    std::string bytes = "BM";
    putLe(bytes, pixelOffset + pixelBytes, 4);
    putLe(bytes, 0, 4);
    putLe(bytes, pixelOffset, 4);
    putLe(bytes, 40, 4);
    putLe(bytes, static_cast<std::uint32_t>(image.width), 4);
    putLe(bytes, static_cast<std::uint32_t>(image.height), 4); // positive: bottom-up
    putLe(bytes, 1, 2);                                        // planes
    putLe(bytes, 8, 2);                                        // bits a pixel
    putLe(bytes, 0, 4);                                        // BI_RGB
    putLe(bytes, pixelBytes, 4);
    putLe(bytes, 2835, 4); // 72 dots an inch, as paint programs default
    putLe(bytes, 2835, 4);
    putLe(bytes, colours, 4); // colours used
    putLe(bytes, colours, 4); // all of them important
    // Colour table entries are blue, green, red and a zero byte, unlike the order in Rgb.
    for (const Rgb& c : image.colours)
        bytes += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), '\0'};
    // The positive height written above promises the bottom row first, so the two must change
    // together.
    for (int y = image.height - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char*>(image.indices.data()) +
                         static_cast<std::size_t>(y) * image.width,
                     static_cast<std::size_t>(image.width));
    return bytes;
}

void writeCreditsTemplate(const std::filesystem::path& file, bool replace) {
    const TemplateFormat format = templateFormatOf(file);
    if (format == TemplateFormat::None)
        throw FileError(file, "The credits image must end in .bmp or .png");
    // A drawing saved under the name at any moment before the template has it stays.
    const OlderFile older = replace ? OlderFile::Replaced : OlderFile::Kept;
    if (format == TemplateFormat::Png) {
        writeIndexedPng(creditsTemplate(), file, older);
        return;
    }
    const std::string bytes = templateBitmapBytes();
    PendingFile pending(file, older);
    pending.sink().put(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    pending.complete();
}
