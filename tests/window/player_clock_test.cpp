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
    // A timer waits whole milliseconds, never firing early, and at least one.
    EXPECT_EQ(frameTimerWait(player, T0 + 1003ms), 17ms);
    // Rounded down, a wait would end just before the frame is due and wake twice for it.
    EXPECT_EQ(frameTimerWait(player, T0 + 1003ms + 500us), 17ms) << "rounded up";
    EXPECT_EQ(frameTimerWait(player, T0 + 1003ms + 1ns), 17ms) << "rounded up";
    EXPECT_EQ(frameTimerWait(player, T0 + 19ms + 1ns), 1ms) << "rounded up";
    EXPECT_EQ(frameTimerWait(player, T0 + 20ms), 20ms) << "on the frame: the next one's time";
    togglePlaying(player, T0 + 1003ms);
    EXPECT_FALSE(nextFrameTime(player, T0 + 1003ms));
    EXPECT_FALSE(frameTimerWait(player, T0 + 1003ms));
}

// A periodic timer that just ticked runs on only where its next tick, a period from now, is at
// the frame's time or less than a millisecond after it, a quarter of one left for the time
// since the tick: elsewhere it is set again.
TEST(PlayerClock, ATimerRunsOnOnlyWhereItsNextTickMeetsTheFrame) {
    PlayerState player = playingFrom(24); // the next frame after T0 + 1003ms at T0 + 1020ms
    const struct {
        std::chrono::nanoseconds now;
        std::chrono::milliseconds period;
        bool runsOn;
    } cases[] = {
        {1003ms + 500us, 17ms, true},  // half a millisecond late
        {1003ms + 250us, 17ms, true},  // the least left for the time since the tick
        {1003ms + 249us, 17ms, false}, // a tick a little late to this frame could come early
        {1003ms, 17ms, false},         // on the frame's time exactly: no room
        {1003ms + 999us, 17ms, true},  // just under a millisecond late
        {1003ms, 18ms, false},         // a millisecond late: set again, on time
        {1003ms + 500us, 16ms, false}, // early
        {1003ms + 500us, 20ms, false}, // a period of another speed
        {1019ms + 500us, 1ms, true},   // the tick set for the last millisecond
    };
    for (const auto& c : cases)
        EXPECT_EQ(timerRunsOn(player, c.period, T0 + c.now), c.runsOn)
            << (c.now - 1000ms).count() << " ns, " << c.period.count() << " ms";
    togglePlaying(player, T0 + 1003ms);
    EXPECT_FALSE(timerRunsOn(player, 17ms, T0 + 1003ms + 500us)) << "paused";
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

// A speed changes how fast the counter runs and nothing else: the counter shown is the first
// plus the frames the time at that speed holds, and a change of speed goes on from the frame
// shown, without a jump.
TEST(PlayerClock, SpeedsChangeTheRateNotTheFrames) {
    const struct {
        int slower, faster; // presses of [ and ] at the start
        PlayerState::Time after;
        std::int32_t shown;
    } cases[] = {
        {0, 0, 1s, 150},   {1, 0, 1s, 125},   {2, 0, 1s, 112}, // 12.5 frames: floor
        {2, 0, 79ms, 100}, {2, 0, 80ms, 101}, {0, 1, 1s, 200},
        {0, 1, 10ms, 101}, {3, 0, 1s, 112},   {0, 2, 1s, 200}, // no slower, no faster
        {1, 3, 1s, 200},   {2, 1, 1s, 125},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.slower * 10 + k.faster);
        PlayerState player = playingFrom(100);
        for (int i = 0; i < k.slower; ++i)
            pressKey(player, PlayerKey::Slower, T0);
        for (int i = 0; i < k.faster; ++i)
            pressKey(player, PlayerKey::Faster, T0);
        advanceTo(player, T0 + k.after);
        EXPECT_EQ(player.shown, k.shown);
    }
    PlayerState player = playingFrom(0);
    pressKey(player, PlayerKey::Slower, T0 + 1s); // 50 frames shown, then at half speed
    EXPECT_EQ(player.shown, 50);
    advanceTo(player, T0 + 1s + 39ms);
    EXPECT_EQ(player.shown, 50);
    advanceTo(player, T0 + 1s + 40ms);
    EXPECT_EQ(player.shown, 51);
    EXPECT_TRUE(playerLine(player).ends_with("Zoom 1\u00d7    Speed \u00bd\u00d7    Playing"))
        << playerLine(player);
}

// Woken when the next frame is due at slower speeds, and fifty times a second at most: at 2 ×
// every other frame is shown.
TEST(PlayerClock, WakesAtMostFiftyTimesASecond) {
    PlayerState player = playingFrom(0);
    pressKey(player, PlayerKey::Slower, T0);
    pressKey(player, PlayerKey::Slower, T0);
    EXPECT_EQ(nextFrameTime(player, T0), T0 + 80ms);
    EXPECT_EQ(nextFrameTime(player, T0 + 80ms), T0 + 160ms);
    pressKey(player, PlayerKey::Faster, T0);
    EXPECT_EQ(nextFrameTime(player, T0 + 1ms), T0 + 40ms);
    pressKey(player, PlayerKey::Faster, T0);
    pressKey(player, PlayerKey::Faster, T0);
    EXPECT_EQ(nextFrameTime(player, T0 + 1ms), T0 + 20ms);
    EXPECT_EQ(nextFrameTime(player, T0 + 20ms), T0 + 40ms);
    advanceTo(player, T0 + 20ms);
    EXPECT_EQ(player.shown, 2);
}

// Page Up and Page Down go a second back and on, playing or paused; a counter gone to is shown,
// and played on from, while Home still goes back to the counter played from.
TEST(PlayerClock, PagesAndGoingToACounter) {
    PlayerState player = playingFrom(10);
    pressKey(player, PlayerKey::PageDown, T0 + 100ms);
    EXPECT_EQ(player.shown, 65);
    advanceTo(player, T0 + 120ms);
    EXPECT_EQ(player.shown, 66) << "the clock's pacing kept";
    pressKey(player, PlayerKey::PageUp, T0 + 120ms);
    pressKey(player, PlayerKey::PageUp, T0 + 120ms);
    EXPECT_EQ(player.shown, -34);
    pressKey(player, PlayerKey::Space, T0 + 120ms);
    pressKey(player, PlayerKey::PageDown, T0 + 5s);
    EXPECT_EQ(player.shown, 16) << "paused";
    goTo(player, 2147483640, T0 + 6s);
    EXPECT_EQ(player.shown, 2147483640);
    EXPECT_FALSE(player.playing);
    pressKey(player, PlayerKey::PageDown, T0 + 6s);
    EXPECT_EQ(player.shown, -2147483606) << "across the wrap";
    pressKey(player, PlayerKey::Space, T0 + 7s);
    goTo(player, 1000, T0 + 8s);
    advanceTo(player, T0 + 9s);
    EXPECT_EQ(player.shown, 1050);
    pressKey(player, PlayerKey::Home, T0 + 9s);
    EXPECT_EQ(player.shown, 10);
}

// A comparison's frame is shown paused, playing or not before; Home goes back as before.
TEST(PlayerClock, PausedAtTheCounterCompared) {
    for (const bool playing : {true, false}) {
        PlayerState player = playingFrom(10);
        if (!playing)
            pressKey(player, PlayerKey::Space, T0 + 1s);
        pauseAt(player, 40, T0 + 2s);
        advanceTo(player, T0 + 5s);
        EXPECT_EQ(player.shown, 40);
        EXPECT_FALSE(player.playing);
        pressKey(player, PlayerKey::Home, T0 + 5s);
        EXPECT_EQ(player.shown, 10);
    }
}

TEST(PlayerClock, CountersAsTyped) {
    const struct {
        const char* text;
        std::optional<std::int32_t> counter;
    } cases[] = {
        {"0", 0},
        {"  1000 ", 1000},
        {"\t42\t", 42}, // a tab, as pasted from a table
        {" \t-7 \t", -7},
        {"-2147483648", -2147483647 - 1},
        {"+2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"12x", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& k : cases)
        EXPECT_EQ(counterFromText(k.text), k.counter) << '"' << k.text << '"';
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
// 1024 gives 7 (1216 / 160), 800 x 600 gives 4, a screen too small for the frame 1. The zoom
// is in device pixels: a screen scaled to 200 % fits twice the zoom in the same logical area.
TEST(PlayerClock, TheZoomItOpensAt) {
    EXPECT_EQ(openingZoom(1280, 1024), 7);
    EXPECT_EQ(openingZoom(1920, 1080), 8);
    EXPECT_EQ(openingZoom(800, 600), 4);
    EXPECT_EQ(openingZoom(800, 300), 1) << "100 high for the frame";
    EXPECT_EQ(openingZoom(100, 100), 1);
    EXPECT_EQ(openingZoom(640, 480), 3);
    EXPECT_EQ(openingZoom(640, 480, 2.0), 7) << "1152 device pixels wide for the frame";
    EXPECT_EQ(openingZoom(960, 540, 2.0), 8) << "1920 x 1080 at 200 %";
    EXPECT_EQ(openingZoom(640, 480, 1.5), 5);
}

// The player writes its keys under the picture, each of them as help lists it.
TEST(PlayerClock, TheKeysAsThePlayerWritesThem) {
    const std::string legend = playerKeysLegend();
    EXPECT_TRUE(legend.starts_with("Space, click pause  \u00b7  Left, Right step")) << legend;
    for (const KeyMeaning& key : PlayerKeyMeanings)
        EXPECT_NE(legend.find(std::string(key.keys) + ' ' + key.brief), std::string::npos)
            << key.keys;
    EXPECT_TRUE(legend.ends_with("Ctrl+E, F5, Ctrl+O, F1 as there"));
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
