#pragma once
// The two map files, both raw map bytes (V * 8 + U) without header:
//   "map"     144 rows x 224 bytes; offset r * 224 + c
//   "mapodd"  144 rows x 112 bytes, only columns with c mod 4 in {1, 2};
//             offset r * 112 + 2 * (c / 4) + (c mod 4) - 1

#include "inversion.h"

#include <filesystem>

constexpr const char* MapFileName = "map";
constexpr const char* OddMapFileName = "mapodd";

constexpr bool isOddMapColumn(int c) {
    return c % 4 == 1 || c % 4 == 2;
}

// Both throw FileError; the bytes written before a failure stay in the file.
void writeMapFile(const InversionTables& tables, const std::filesystem::path& file);
void writeOddMapFile(const InversionTables& tables, const std::filesystem::path& file);
