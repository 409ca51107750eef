#pragma once
// The PNG preview: one frame, a palette image at the fewest bits a pixel its colours need.

#include "frame.h"
#include "pending_file.h"
#include "preview_file.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// An image of indices into its colours (at most 256), row by row from the top.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<Rgb> colours;
    std::vector<std::uint8_t> indices;
};
// The file's bytes: a palette PNG at the fewest bits a pixel, unfiltered at zlib's strongest
// level. Throws FileError naming `file` where libpng fails.
std::vector<std::uint8_t> encodedIndexedPng(const IndexedImage& image,
                                            const std::filesystem::path& file);
// Written as encodedIndexedPng makes it.
// Throws FileError naming `file`; an older file of the name stays until the new one is whole,
// and for good where `older` is Kept.
void writeIndexedPng(const IndexedImage& image, const std::filesystem::path& file,
                     OlderFile older = OlderFile::Replaced);

// Throws FileError naming `file`.
void writeFramePng(const Frame& frame, int scale, const std::filesystem::path& file);
// The size of the file writePreviewPng writes, exactly.
PreviewSize pngPreviewSize(const InversionTables& tables, const Palette& texture,
                           std::int32_t counter, int scale);
// The frame of `counter`, as writeFramePng writes it.
void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file);
