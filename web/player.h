#pragma once
// The player on the page (player.cpp), as the rest of the page's side reaches it.

#include "compare.h"
#include "player_clock.h"

#include <string>

// The player's state while it is open on a page the user sees; null otherwise.
const PlayerState* shownPagePlayer();
// View > Play: the player opened, or played again from `first`, in front, at the zoom that fits
// the page where it opens.
void openPagePlayer(std::int32_t first);
// Where the player is open: its frame drawn again from the tables as they are now.
void refreshPagePlayer();
// A screenshot's comparison in the player, played first as View > Play does: paused at the counter
// found, the differing pixels marked, `told` under the frame.
void showPagePlayerComparison(const FrameMatch& match, const std::string& told);
