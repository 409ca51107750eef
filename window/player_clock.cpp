#include "player_clock.h"

#include "frame.h"

#include <algorithm>

namespace {

std::int64_t framesSinceStart(const PlayerState& player, PlayerState::Time now) {
    return std::max(now - player.start, PlayerState::Time{}) / PlayerFrameTime;
}

} // namespace

const std::array<KeyMeaning, 5> PlayerKeyMeanings{{
    {"Space", "Pauses and resumes"},
    {"Left, Right", "One frame back or on, while paused"},
    {"Home", "Back to the first counter"},
    {"+, \u2212", "Zooms in or out, 1 to 8 times"},
    {"T", "The target's colours, or the texture's own"},
}};

void playFrom(PlayerState& player, std::int32_t first, PlayerState::Time now) {
    player.home = player.first = player.shown = first;
    player.playing = true;
    player.start = now;
}

void advanceTo(PlayerState& player, PlayerState::Time now) {
    if (player.playing)
        player.shown = advancedCounter(player.first, framesSinceStart(player, now));
}

// Woken at the next frame's time, not before: fifty wake-ups a second.
std::optional<PlayerState::Time> nextFrameTime(const PlayerState& player, PlayerState::Time now) {
    if (!player.playing)
        return std::nullopt;
    return player.start + (framesSinceStart(player, now) + 1) * PlayerFrameTime;
}

void togglePlaying(PlayerState& player, PlayerState::Time now) {
    player.playing = !player.playing;
    if (player.playing) {
        player.first = player.shown;
        player.start = now;
    }
}

void step(PlayerState& player, int frames) {
    if (!player.playing)
        player.shown = advancedCounter(player.shown, frames);
}

void goHome(PlayerState& player, PlayerState::Time now) {
    player.first = player.shown = player.home;
    player.start = now;
}

void setZoom(PlayerState& player, int zoom) {
    player.zoomFits = false;
    player.zoom = std::clamp(zoom, 1, MaxPlayerZoom);
}

int zoomThatFits(int width, int height) {
    return std::clamp(std::min(width / FrameWidth, height / FrameHeight), 1, MaxPlayerZoom);
}

int openingZoom(int width, int height) {
    constexpr int FrameAndMarginsWidth = 64, FrameAndLinesHeight = 160;
    return zoomThatFits(width - FrameAndMarginsWidth, height - FrameAndLinesHeight);
}

bool followArea(PlayerState& player, int width, int height) {
    const int fits = zoomThatFits(width, height);
    if (!player.zoomFits || fits == player.zoom)
        return false;
    player.zoom = fits;
    return true;
}

void pressKey(PlayerState& player, PlayerKey key, PlayerState::Time now) {
    switch (key) {
    case PlayerKey::Space:
        togglePlaying(player, now);
        break;
    case PlayerKey::Left:
        step(player, -1);
        break;
    case PlayerKey::Right:
        step(player, 1);
        break;
    case PlayerKey::Home:
        goHome(player, now);
        break;
    case PlayerKey::Plus:
    case PlayerKey::Equals:
        setZoom(player, player.zoom + 1);
        break;
    case PlayerKey::Minus:
        setZoom(player, player.zoom - 1);
        break;
    case PlayerKey::T:
        player.targetColours = !player.targetColours;
        break;
    }
}

std::string playerLine(const PlayerState& player) {
    return "Counter " + std::to_string(player.shown) + "    " +
           offsetsLine(frameOffsets(player.shown)) + "    Zoom " + std::to_string(player.zoom) +
           "\u00d7    " + (player.playing ? "Playing" : "Paused");
}
