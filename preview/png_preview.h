#pragma once
// The PNG preview: one frame, 8-bit RGB.

#include "frame.h"

#include <cstdint>
#include <filesystem>

// Throws FileError naming `file`.
void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file);
