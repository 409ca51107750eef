#pragma once
// The PNG preview: one frame, a palette image at the fewest bits a pixel its colours need.

#include "frame.h"

#include <cstdint>
#include <filesystem>

// Throws FileError naming `file`.
void writeFramePng(const Frame& frame, int scale, const std::filesystem::path& file);
// The frame of `counter`, as writeFramePng writes it.
void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file);
