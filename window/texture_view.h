#pragma once
// View > Texture's texts and marks, for every front-end: which texels it frames, what it tells
// of the check, and the lines of the marked sample points.

#include "texture.h"

#include <cstdint>
#include <string>
#include <vector>

// A texel framed in magenta: it codes 0, or its alpha was dropped.
bool isMarked(const SamplePoint& point);
// A texel whose block of 8 x 8 pixels is marked as mixed: not one colour, so that its sample
// point may miss what was drawn there.
bool isBlockMarked(const SamplePoint& point);
// How View > Texture marks a mixed block: a thin cyan frame inside the texel's square, a colour
// that nothing else in the program draws (magenta frames a texel that codes 0, green marks a
// compared pixel that differs).
constexpr std::uint32_t MixedBlockMarkRgb = 0x00FFFF;
constexpr int MixedBlockMarkInset = 7; // pixels a 40-pixel square, inside the magenta frame
// The check in full, a sentence a note, a blank line between; that every texel is a target
// colour where none; "No credits image read" where `read` is false.
std::string textureCheckText(bool read, const std::vector<std::string>& notes);
// Each framed texel's sample point, and each whose block is marked, a line each, texel order; none
// where `read` is false.
std::vector<std::string> markedPointLines(const TextureSamples& samples, bool read);
