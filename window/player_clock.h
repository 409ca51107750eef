#pragma once
// The player's logic: the effect in motion at 50 frames a second, the GIF preview's rate, or at
// a quarter, half or twice that speed. The counter shown t after the start is the first counter
// plus floor(50 t × speed), wrapping as the window's does, so a slow machine drops frames rather
// than slowing the effect down. Each pixel
// is drawn as a square of zoom x zoom (1 to 8): the largest that fits the window, until the
// user zooms. Times come from the front-end's clock.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr int PlayerFramesPerSecond = 50;
constexpr int MaxPlayerZoom = 8;
constexpr std::chrono::nanoseconds PlayerFrameTime =
    std::chrono::nanoseconds(std::chrono::seconds(1)) / PlayerFramesPerSecond;

// The speeds, in quarters of 50 frames a second: ¼, ½, 1 and 2 ×.
constexpr std::array<int, 4> PlayerSpeedQuarters{1, 2, 4, 8};
constexpr int NormalSpeed = 2;                       // the index of 1 ×
constexpr int FramesPerPage = PlayerFramesPerSecond; // Page Up and Page Down: a second

struct PlayerState {
    using Time = std::chrono::nanoseconds; // since some fixed moment of the front-end's clock
    std::int32_t home = 0;  // where Home goes back to: the counter it was played from
    std::int32_t first = 0; // the counter shown at `start`
    std::int32_t shown = 0;
    Time start{};
    bool playing = true;
    int zoom = 1;
    bool zoomFits = true; // the zoom follows the window's size, until the user zooms
    bool targetColours = false;
    int speed = NormalSpeed; // index into PlayerSpeedQuarters
};

// Plays again from `first`, at `now`.
void playFrom(PlayerState& player, std::int32_t first, PlayerState::Time now);
// Whether Play (Ctrl+P) is to start the player `seen` again from the window's `counter`: not
// while it is seen playing from that counter already, where Play only brings it to the front,
// so that a key held down, whose repeats the system may not mark, does not start it again
// thirty times a second and hold it on the counter.
bool playStartsAgain(const PlayerState& player, std::int32_t counter, bool seen);
// The counter shown at `now`: while playing, the first one plus the frames since the start.
void advanceTo(PlayerState& player, PlayerState::Time now);
// When the next frame is due after `now`; none while paused.
std::optional<PlayerState::Time> nextFrameTime(const PlayerState& player, PlayerState::Time now);
// How long a front-end's timer waits from `now` for that frame: whole milliseconds, rounded up
// so that it never fires early, and at least one; none while paused.
std::optional<std::chrono::milliseconds> frameTimerWait(const PlayerState& player,
                                                        PlayerState::Time now);
// Whether a front-end's periodic timer of `period`, which has just ticked before `now`, may run
// on for the next frame rather than be set again (a request of its own): its next tick, a
// period after this one, comes at the frame's time or less than the millisecond later that
// setting it again allows, with a quarter of a millisecond left for the time since the tick.
bool timerRunsOn(const PlayerState& player, std::chrono::milliseconds period,
                 PlayerState::Time now);
void togglePlaying(PlayerState& player, PlayerState::Time now); // on from the frame shown
void step(PlayerState& player, int frames);                     // while paused
void goHome(PlayerState& player, PlayerState::Time now);        // back to the counter played from
void setZoom(PlayerState& player, int zoom);                    // the user's, 1 to MaxPlayerZoom
// Shows `counter` at `now`, playing on from it or paused at it; Home still goes back to the
// counter played from.
void goTo(PlayerState& player, std::int32_t counter, PlayerState::Time now);
// Paused at `counter` from `now`, as a screenshot's comparison shows the frame it found.
void pauseAt(PlayerState& player, std::int32_t counter, PlayerState::Time now);
// `frames` on (back, where negative) at `now`, playing or paused.
void jump(PlayerState& player, std::int64_t frames, PlayerState::Time now);
// One speed slower (-1) or faster (+1), from the frame shown at `now`, within ¼ to 2 ×.
void changeSpeed(PlayerState& player, int change, PlayerState::Time now);

// The zoom is in the screen's own pixels: at zoom z a frame pixel is z x z device pixels, so a
// screen scaled to 200 % gets twice the zoom, each as exact as at 100 %.
// The largest zoom at which the frame fits an area of `width` x `height` device pixels, 1 to
// MaxPlayerZoom.
int zoomThatFits(int width, int height);
// The zoom the player opens at on a screen whose available area is `width` x `height` logical
// pixels, `ratio` device pixels each: the largest that fits with room for the window's frame
// and the lines under the picture.
int openingZoom(int width, int height, double ratio = 1.0);
// The zoom follows the window's area (in device pixels) while the user has not zoomed; whether
// it changed.
bool followArea(PlayerState& player, int width, int height);

// The player's keys, as each front-end names them, and what they do.
enum class PlayerKey {
    Space,
    Left,
    Right,
    Home,
    Plus,
    Equals,
    Minus,
    T,
    PageUp,
    PageDown,
    Slower, // [
    Faster, // ]
    V,      // the comparison's next view, which the comparison's own state keeps
};
void pressKey(PlayerState& player, PlayerKey key, PlayerState::Time now);

// "Counter 12    v10=8, u10=1, v20=72, u20=160    Zoom 4×    Playing", UTF-8; at a speed other
// than 1 ×, "Speed ½×" before "Playing" or "Paused".
std::string playerLine(const PlayerState& player);

// The keys as help lists them: the keys, and what they do.
struct KeyMeaning {
    const char* keys;
    const char* meaning;
    const char* brief; // as the player writes it under the picture
};
extern const std::array<KeyMeaning, 14> PlayerKeyMeanings;
// The keys as the player writes them: "Space pause · Left, Right step · ...", UTF-8.
std::string playerKeysLegend();
// A counter as the user types it: an optional sign and decimal digits, spaces around them
// allowed, within the 32-bit range; none for anything else.
std::optional<std::int32_t> counterFromText(std::string_view text);

// The speed as the line names it: "¼", "½", "1", "2".
const char* speedName(int speed);
