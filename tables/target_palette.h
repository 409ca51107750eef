#pragma once
// The five colours the target draws, as palette files that paint programs load, so that a
// texture drawn in them codes 1 to 5 everywhere: GIMP's .gpl (read by GIMP, Krita, Inkscape and
// Aseprite), JASC's .pal and Photoshop's .act, in the order of their codes.

#include <cstdint>
#include <filesystem>
#include <string>

enum class PaletteFormat { None, Gimp, Jasc, Photoshop };

// By the name's ending, in any case: .gpl, .pal, .act; None for any other.
PaletteFormat paletteFormatOf(const std::filesystem::path& file);

// The file's bytes:
//   .gpl  "GIMP Palette", a name, 5 columns, then "R G B<tab>code N" lines
//   .pal  "JASC-PAL", "0100", the count 5, then "R G B" lines, each line ending in CR LF
//   .act  256 RGB triplets (the five, then zeros), then the count 5 and 0xFFFF (no
//         transparent entry) as big-endian 16-bit numbers: 772 bytes
// and none for None.
std::string targetPaletteBytes(PaletteFormat format);

// Writes it, replacing an older file in one step. Throws FileError naming `file`; a name of
// another ending is "x.txt": The palette file must end in .gpl, .pal or .act.
void writeTargetPalette(const std::filesystem::path& file);
