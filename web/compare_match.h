#pragma once
// A comparison's match as bytes, so that the worker that searched hands it to the page: the
// numbers as 32-bit words in the memory's order (both sides are the same WebAssembly), then the
// differing pixels, then the screenshot's colours at the frame's pixels where they were read.

#include "compare.h"

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> matchBytes(const FrameMatch& match);
// Throws std::invalid_argument where the bytes are not a match's.
FrameMatch matchFromBytes(const std::uint8_t* bytes, std::size_t size);
