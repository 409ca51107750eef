#include "loop.h"

#include "frame.h"

#include <algorithm>
#include <cstdlib>

namespace {

// How far the lookup centres move from one frame to another: the larger of the two swings'
// changes, which are the changes of the first lookup's row and column.
int swingStep(const FrameOffsets& from, const FrameOffsets& to) {
    return std::max(std::abs(to.v10 - from.v10), std::abs(to.u10 - from.u10));
}

} // namespace

int seamlessLoopFrames(std::int32_t first) {
    const FrameOffsets start = frameOffsets(first);
    FrameOffsets previous = start;
    int largestStep = 0;
    std::int32_t counter = first;
    for (int n = 2; n <= MaxLoopFrames; ++n) {
        counter = nextFrameCounter(counter);
        const FrameOffsets next = frameOffsets(counter);
        largestStep = std::max(largestStep, swingStep(previous, next));
        previous = next;
        if (n % LoopFrameMultiple == 0 && swingStep(next, start) <= largestStep)
            return n;
    }
    return MaxLoopFrames;
}
