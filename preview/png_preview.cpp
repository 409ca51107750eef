#include "png_preview.h"

#include "pending_file.h"

#include <png.h>
#include <vector>

void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file) {
    const Frame frame = renderFrame(tables, texture, counter);
    const int width = FrameWidth * scale, height = FrameHeight * scale;
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = frame.at(x / scale, y / scale);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    // Asked for its size first, then encoded into a buffer of that size.
    if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        encoded.resize(size);
    if (encoded.empty() ||
        !png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr))
        throw FileError(file, image.message[0] ? image.message : "PNG encoding failed");
    png_image_free(&image);

    PendingFile pending(file);
    pending.sink().put({encoded.data(), size});
    pending.complete();
}
