// The player's clock, zoom and keys: the counter shown at any time is a function of the time
// since the start, frames are dropped and never slowed, the counter wraps as the window's does.
#include "frame.h"
#include "player_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr PlayerState::Time T0 = 1h;

PlayerState playingFrom(std::int32_t first) {
    PlayerState player;
    playFrom(player, first, T0);
    return player;
}

} // namespace

TEST(PlayerClock, TheCounterShownFollowsTheClock) {
    const struct {
        std::int32_t first;
        PlayerState::Time after;
        std::int32_t shown;
    } cases[] = {
        {24, 0ms, 24},
        {24, 19ms, 24},
        {24, 20ms, 25},
        {24, 1019ms, 74},
        {24, 1020ms, 75},
        {24, 60s, 3024},
        {0, 7777ms, 388}, // a slow machine: the frames between are never shown
        {2147483646, 60ms, -2147483647},
        {5, -1s, 5}, // a clock that went back shows the first frame
    };
    for (const auto& k : cases) {
        PlayerState player = playingFrom(k.first);
        advanceTo(player, T0 + k.after);
        EXPECT_EQ(player.shown, k.shown) << k.first << " after " << k.after.count() << " ns";
    }
}

// Woken once a frame, at the next frame's time; never while paused.
TEST(PlayerClock, TheNextFrameIsDueAtItsOwnTime) {
    PlayerState player = playingFrom(0);
    EXPECT_EQ(PlayerFrameTime, 20ms);
    EXPECT_EQ(nextFrameTime(player, T0), T0 + 20ms);
    EXPECT_EQ(nextFrameTime(player, T0 + 19ms), T0 + 20ms);
    EXPECT_EQ(nextFrameTime(player, T0 + 20ms), T0 + 40ms);
    EXPECT_EQ(nextFrameTime(player, T0 + 1003ms), T0 + 1020ms);
    togglePlaying(player, T0 + 1003ms);
    EXPECT_FALSE(nextFrameTime(player, T0 + 1003ms));
}

TEST(PlayerClock, SpacePausesArrowsStepAndHomeGoesBack) {
    PlayerState player = playingFrom(24);
    advanceTo(player, T0 + 100ms);
    EXPECT_EQ(player.shown, 29);
    pressKey(player, PlayerKey::Right, T0 + 100ms);
    EXPECT_EQ(player.shown, 29) << "no step while playing";
    pressKey(player, PlayerKey::Space, T0 + 100ms);
    EXPECT_FALSE(player.playing);
    advanceTo(player, T0 + 1100ms);
    EXPECT_EQ(player.shown, 29) << "paused";
    pressKey(player, PlayerKey::Right, T0 + 1100ms);
    pressKey(player, PlayerKey::Right, T0 + 1100ms);
    pressKey(player, PlayerKey::Left, T0 + 1100ms);
    EXPECT_EQ(player.shown, 30);
    pressKey(player, PlayerKey::Space, T0 + 2s); // on from the frame shown
    advanceTo(player, T0 + 2040ms);
    EXPECT_EQ(player.shown, 32);
    pressKey(player, PlayerKey::Home, T0 + 3s);
    EXPECT_EQ(player.shown, 24);
    advanceTo(player, T0 + 3020ms);
    EXPECT_EQ(player.shown, 25);
    playFrom(player, 7, T0 + 4s); // Play again: from the window's counter, and Home goes there
    pressKey(player, PlayerKey::Space, T0 + 5s);
    pressKey(player, PlayerKey::Home, T0 + 5s);
    EXPECT_EQ(player.shown, 7);
}

TEST(PlayerClock, StepsWrapAsTheCounterDoes) {
    PlayerState player = playingFrom(-2147483647 - 1);
    pressKey(player, PlayerKey::Space, T0);
    pressKey(player, PlayerKey::Left, T0);
    EXPECT_EQ(player.shown, 2147483647);
    pressKey(player, PlayerKey::Right, T0);
    EXPECT_EQ(player.shown, -2147483647 - 1);
}

TEST(PlayerClock, TheZoomThatFits) {
    const struct {
        int width, height, zoom;
    } fits[] = {
        {160, 65, 1},  {100, 40, 1},   {320, 130, 2},   {639, 260, 3},
        {640, 259, 3}, {1280, 520, 8}, {4000, 4000, 8}, {0, 0, 1},
    };
    for (const auto& k : fits)
        EXPECT_EQ(zoomThatFits(k.width, k.height), k.zoom) << k.width << "x" << k.height;
}

// The player opens at the largest zoom that fits the screen with room for its lines: 1280 x
// 1024 gives 7 (1216 / 160), 800 x 600 gives 4, a screen too small for the frame 1.
TEST(PlayerClock, TheZoomItOpensAt) {
    EXPECT_EQ(openingZoom(1280, 1024), 7);
    EXPECT_EQ(openingZoom(1920, 1080), 8);
    EXPECT_EQ(openingZoom(800, 600), 4);
    EXPECT_EQ(openingZoom(800, 260), 1) << "100 high for the frame";
    EXPECT_EQ(openingZoom(100, 100), 1);
}

// The zoom follows the window until the user zooms; the keys zoom by one, from 1 to 8.
TEST(PlayerClock, TheUsersZoomIsKept) {
    PlayerState player = playingFrom(0);
    EXPECT_TRUE(followArea(player, 500, 300));
    EXPECT_EQ(player.zoom, 3);
    EXPECT_FALSE(followArea(player, 500, 300)) << "unchanged";
    for (const int expected : {4, 5, 6, 7, 8, 8}) {
        pressKey(player, PlayerKey::Plus, T0);
        EXPECT_EQ(player.zoom, expected);
    }
    EXPECT_FALSE(followArea(player, 160, 65));
    EXPECT_EQ(player.zoom, 8) << "the user's zoom is kept";
    for (int i = 0; i < 9; ++i)
        pressKey(player, PlayerKey::Minus, T0);
    EXPECT_EQ(player.zoom, 1);
    pressKey(player, PlayerKey::Equals, T0); // + without Shift
    EXPECT_EQ(player.zoom, 2);
}

TEST(PlayerClock, TTogglesTheTargetsColours) {
    PlayerState player = playingFrom(0);
    EXPECT_FALSE(player.targetColours);
    pressKey(player, PlayerKey::T, T0);
    EXPECT_TRUE(player.targetColours);
    pressKey(player, PlayerKey::T, T0);
    EXPECT_FALSE(player.targetColours);
}

TEST(PlayerClock, TheLineUnderTheFrame) {
    PlayerState player = playingFrom(24);
    player.zoom = 4;
    EXPECT_EQ(playerLine(player),
              "Counter 24    v10=71, u10=21, v20=135, u20=180    Zoom 4\u00d7    Playing");
    pressKey(player, PlayerKey::Space, T0);
    EXPECT_EQ(playerLine(player).substr(playerLine(player).size() - 6), "Paused");
}
