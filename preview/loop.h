#pragma once
// How long a GIF preview loops by default.

#include <cstdint>

constexpr int MaxLoopFrames = 2000;
constexpr int LoopFrameMultiple = 8; // the texture's scroll repeats every 8 frames

// The frames of the shortest loop from counter `first` that closes without a jump: the smallest
// count N, a multiple of 8 (so the scroll closes too) and at most MaxLoopFrames, for which the
// step from the last frame back to the first is no larger than the largest step between
// neighbouring frames of the loop. A step is the larger change of the two swings. Where no count
// closes, MaxLoopFrames. From counter 0 it is 384.
int seamlessLoopFrames(std::int32_t first);
