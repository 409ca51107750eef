#pragma once
// A credits image to start drawing from: 448 x 320 and indexed, its colour table the five target
// colours in the order of their codes, the texture's 64 texel blocks laid out in them, so that a
// paint program that keeps each pixel's index stays on the colours the target draws.
//   texel (column j, row i)  the 8 x 8 block from pixel (8j, 8i), in the colour of code
//                            (i + j) mod 5 + 1, so that no two neighbouring blocks share one
//   every other pixel        black, code 1
// Written as an 8-bit bitmap (BI_RGB, a colour table of 5) or a palette PNG, by the name's end.

#include "png_preview.h"

#include <filesystem>
#include <string>

enum class TemplateFormat { None, Bitmap, Png };

// By the name's ending, in any case: .bmp, .png; None for any other.
TemplateFormat templateFormatOf(const std::filesystem::path& file);

IndexedImage creditsTemplate();
// The template as an 8-bit bitmap file: 14 + 40 + 5 * 4 + 448 * 320 bytes, rows bottom-up.
std::string templateBitmapBytes();

// Writes the template. Throws FileError naming `file`: of another ending, "The credits image
// must end in .bmp or .png"; where `replace` is false and a file takes the name before the
// template has it, even while it is written, "File exists", so that no drawing is lost to it,
// and nothing is left of the template; a folder of the name is "Is a directory".
void writeCreditsTemplate(const std::filesystem::path& file, bool replace);
