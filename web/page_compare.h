#pragma once
// File > Compare with a screenshot... on the page: what the player takes of it.

#include "compare.h"
#include "player_clock.h"

#include <string>

struct PageComparison {
    FrameMatch match;
    std::string told; // the status bar's line
};

// The last comparison that found its frame, for the player to show paused at its counter with
// the differing pixels marked; null where none has yet, or where the image was opened since.
const PageComparison* lastComparison();
void forgetComparison();
// The player's state while it is shown on the page, null otherwise: the comparison offers the
// counter it shows, as the windows do. The player tells it as it opens and closes.
void tellShownPlayer(const PlayerState* shown);
