#pragma once
// Why texels come out wrong, told from the image itself: the file's pixel format, which may be
// unable to hold the target colours, and the 8 x 8 texel blocks, of which only the top-left
// pixel is read. Advice only: the sample points and the tables never depend on it.
//
//   file's limits   a channel of fewer bits than a target colour needs (5 bits cannot hold 0xAA
//                   or 0x55), grey levels, or a colour table of fewer than five entries
//   mixed blocks    a texel block (8j..8j+7, 8i..8i+7) not of one colour, and the likely cause:
//                   one pixel a texel   the top-left block the only mixed one, of 3 colours or
//                                       more: the texture drawn 8 x 8 pixels small
//                   shifted (dx, dy)    the blocks that start at (dx mod 8, dy mod 8) are each
//                                       one colour: the whole drawing off its place by that
//                   soft edges          every colour in the mixed blocks that is no target
//                                       colour lies between two target colours, as anti-aliasing
//                                       or a soft brush makes them
// All in the corner the reader keeps: a clean image costs one pass over its 64 x 64 pixels.

#include "texture.h"

#include <string>

// Fills each point's blockMixed and the samples' block check from `credits`.
void checkTextureBlocks(const Bitmap& credits, TextureSamples& samples);

// Whether a channel of `bits` bits, widened as the reader widens it, can read `value`.
bool channelHolds(int bits, std::uint8_t value);
// Whether a pixel of `format` can hold `colour` exactly.
bool formatHolds(const PixelFormat& format, TColor colour);

// Whether the file's format explains texels that code 0: it cannot hold some target colour, and
// a texel in the image codes 0.
bool formatLimitsTexture(const TextureSamples& samples);

// "The image has 16 bits a pixel (5-6-5), which cannot hold #AA0055, #AA5555 and #FFAAAA
// exactly: save it at 24 bits or indexed"; empty where the format explains nothing.
std::string formatNote(const TextureSamples& samples);
// "12 of the 64 texel blocks are not one colour, though only the top-left pixel of each is read:
// (0,0), (8,0), ... and 4 more" and the likely cause; empty where every block is one colour.
std::string blocksNote(const TextureSamples& samples);

// The first cause in short, for the status bar: "image too small", "16-bit file" ("grey file"),
// "blocks mixed", or empty.
std::string textureCause(const TextureSamples& samples);
