/*
 * Works out the counter to show from the time passed instead of counting ticks. While playing,
 * `shown` is `first` plus the frames since `start`, so whatever changes the course sets `first`
 * and `start` together and the count begins afresh. The timer functions read the same state to
 * tell when the next frame is due. The rest keeps the zoom, maps keys to these actions and writes
 * the player's texts.
 */
#include "player_clock.h"

#include "frame.h"

#include <algorithm>
#include <charconv>

namespace {

// Four frame times: the time a quarter-speed frame takes, and a common measure of all speeds.
constexpr PlayerState::Time FourFrames = 4 * PlayerFrameTime;

// Multiplies before it divides, so a fraction is lost only in the final rounding down: 200 ms at
// quarter speed is 200 x 1 / 80, 2 frames. A `now` before `start` counts as no time passed.
std::int64_t framesSinceStart(const PlayerState& player, PlayerState::Time now) {
    const PlayerState::Time elapsed = std::max(now - player.start, PlayerState::Time{});
    return elapsed * PlayerSpeedQuarters[player.speed] / FourFrames;
}

// Playing on from the frame shown, at `now`: the frame shown stays.
void restartAt(PlayerState& player, PlayerState::Time now) {
    player.first = player.shown;
    player.start = now;
}

} // namespace

// The second text goes to the F1 list, the third to the legend. The number of rows is part of the
// type declared in the header, so a row added here changes it there too.
const std::array<KeyMeaning, 14> PlayerKeyMeanings{{
    {"Space, click", "Pauses and resumes", "pause"},
    {"Left, Right", "One frame back or on, while paused", "step"},
    {"Page Up, Page Down", "A second (50 frames) back or on", "a second"},
    {"Ctrl+G", "Goes to a counter", "go to"},
    {"Home", "Back to the first counter", "first"},
    {"[, ]", "Slower or faster: \u00bc, \u00bd, 1 and 2 times", "speed"},
    {"+, \u2212, wheel", "Zooms in or out, 1 to 8 times", "zoom"},
    {"T", "The target's colours, or the texture's own", "target colours"},
    {"V", "A comparison's screenshot, expected frame or difference", "view"},
    {"Pointing", "Where the pixel comes from", "explain"},
    {"Right click", "Pins the pixel, or lets it go", "pin"},
    {"F11", "Full screen, or back", "full screen"},
    {"Escape, Ctrl+W", "Closes the player", "close"},
    {"Ctrl+E, F5, Ctrl+O, F1", "As in the main window", "as there"},
}};

std::string playerKeysLegend() {
    std::string legend;
    for (const KeyMeaning& key : PlayerKeyMeanings) {
        if (!legend.empty())
            legend += "  \u00b7  ";
        legend += key.keys;
        legend += ' ';
        legend += key.brief;
    }
    return legend;
}

std::optional<std::int32_t> counterFromText(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // "+-5" keeps its plus and is refused; with the plus removed, from_chars would read it as -5.
    if (text.starts_with('+') && !text.starts_with("+-")) // from_chars takes a minus only
        text.remove_prefix(1);
    std::int32_t counter = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), counter);
    // Stopping short of the end refuses "12a"; a number beyond 32 bits arrives as an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return counter;
}

const char* speedName(int speed) {
    static constexpr const char* Names[] = {"\u00bc", "\u00bd", "1", "2"};
    // Runs parallel to PlayerSpeedQuarters: a speed added there needs its name at the same index
    // here.
    return Names[speed];
}

void playFrom(PlayerState& player, std::int32_t first, PlayerState::Time now) {
    player.home = player.first = player.shown = first;
    player.playing = true;
    player.start = now;
}

bool playStartsAgain(const PlayerState& player, std::int32_t counter, bool seen) {
    return !(seen && player.playing && player.home == counter);
}

void advanceTo(PlayerState& player, PlayerState::Time now) {
    // While paused `start` is out of date, so `shown` must not be computed from it.
    if (player.playing)
        player.shown = advancedCounter(player.first, framesSinceStart(player, now));
}

// Woken at the next frame's time, not before: fifty wake-ups a second.
std::optional<PlayerState::Time> nextFrameTime(const PlayerState& player, PlayerState::Time now) {
    if (!player.playing)
        return std::nullopt;
    const std::int64_t quarters = PlayerSpeedQuarters[player.speed];
    // The first moment at which one more frame is due, rounded up to the clock's tick ...
    const PlayerState::Time due = (framesSinceStart(player, now) + 1) * FourFrames;
    // Adding quarters - 1 makes the division round up, so that framesSinceStart already counts the
    // new frame at the time returned. At half speed the first frame is due at 80 / 2 = 40 ms.
    const PlayerState::Time frame = (due + PlayerState::Time(quarters - 1)) / quarters;
    // ... but no sooner than the next of fifty wake-ups a second: faster, frames are dropped.
    const PlayerState::Time elapsed = std::max(now - player.start, PlayerState::Time{});
    // At double speed, 5 ms in, the next frame is due at 10 ms but the wake-up comes at 20 ms,
    // when two frames have passed and one is skipped.
    const PlayerState::Time tick = (elapsed / PlayerFrameTime + 1) * PlayerFrameTime;
    return player.start + std::max(frame, tick);
}

std::optional<std::chrono::milliseconds> frameTimerWait(const PlayerState& player,
                                                        PlayerState::Time now) {
    const std::optional<PlayerState::Time> next = nextFrameTime(player, now);
    if (!next)
        return std::nullopt;
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(*next - now),
                    std::chrono::milliseconds(1));
}

bool timerRunsOn(const PlayerState& player, std::chrono::milliseconds period,
                 PlayerState::Time now) {
    const std::optional<PlayerState::Time> next = nextFrameTime(player, now);
    if (!next)
        return false;
    // With a period of 20 ms and a frame due in 19.5 ms, the tick is 0.5 ms late and the timer
    // runs on. Due in 20.1 ms, the tick would come too early, so the timer is set again.
    const PlayerState::Time late = now + period - *next; // the next tick's, counted from now
    return late >= std::chrono::microseconds(250) && late < std::chrono::milliseconds(1);
}

void togglePlaying(PlayerState& player, PlayerState::Time now) {
    player.playing = !player.playing;
    // Without the restart, the time spent paused would count as played and the picture would leap
    // ahead on resuming.
    if (player.playing)
        restartAt(player, now);
}

void step(PlayerState& player, int frames) {
    // Ignored while playing, where the next advanceTo would overwrite the step anyway.
    if (!player.playing)
        player.shown = advancedCounter(player.shown, frames);
}

void goHome(PlayerState& player, PlayerState::Time now) {
    // Leaves `playing` as it is: the player runs on from home, or stays paused there.
    player.first = player.shown = player.home;
    player.start = now;
}

void goTo(PlayerState& player, std::int32_t counter, PlayerState::Time now) {
    // Must come before restartAt, which takes `first` from `shown`.
    player.shown = counter;
    restartAt(player, now);
}

void jump(PlayerState& player, std::int64_t frames, PlayerState::Time now) {
    // While playing, `shown` may lag behind the clock; it is brought up to `now` first so that the
    // jump counts from the frame due.
    advanceTo(player, now);
    goTo(player, advancedCounter(player.shown, frames), now);
}

void changeSpeed(PlayerState& player, int change, PlayerState::Time now) {
    // The frames so far are settled at the old speed before it changes. Otherwise the whole time
    // since `start` would be measured anew: 2 seconds at normal speed, 100 frames, would turn into
    // 200 on doubling.
    advanceTo(player, now);
    restartAt(player, now);
    player.speed =
        std::clamp(player.speed + change, 0, static_cast<int>(PlayerSpeedQuarters.size()) - 1);
}

void setZoom(PlayerState& player, int zoom) {
    // Ends the following of the window's size, even where the clamp leaves the zoom as it was.
    player.zoomFits = false;
    player.zoom = std::clamp(zoom, 1, MaxPlayerZoom);
}

int zoomThatFits(int width, int height) {
    // The tighter side decides: room for three frames across but two down gives 2. An area smaller
    // than one frame gives 0, raised to 1.
    return std::clamp(std::min(width / FrameWidth, height / FrameHeight), 1, MaxPlayerZoom);
}

int openingZoom(int width, int height, double ratio) {
    constexpr int FrameAndMarginsWidth = 64, FrameAndLinesHeight = 200;
    // The margins are in logical pixels, so they come off before the scaling: a width of 1000 at
    // ratio 2 leaves (1000 - 64) x 2 = 1872 device pixels.
    return zoomThatFits(static_cast<int>((width - FrameAndMarginsWidth) * ratio),
                        static_cast<int>((height - FrameAndLinesHeight) * ratio));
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
    case PlayerKey::PageUp:
        jump(player, -FramesPerPage, now);
        break;
    case PlayerKey::PageDown:
        jump(player, FramesPerPage, now);
        break;
    case PlayerKey::Slower:
        changeSpeed(player, -1, now);
        break;
    case PlayerKey::Faster:
        changeSpeed(player, 1, now);
        break;
    case PlayerKey::V: // the comparison's, not the clock's
        break;
    }
}

std::string playerLine(const PlayerState& player) {
    return "Counter " + std::to_string(player.shown) + "    " +
           offsetsLine(frameOffsets(player.shown)) + "    Zoom " + std::to_string(player.zoom) +
           "\u00d7    " +
           (player.speed == NormalSpeed
                ? ""
                : "Speed " + std::string(speedName(player.speed)) + "\u00d7    ") +
           (player.playing ? "Playing" : "Paused");
}

void pauseAt(PlayerState& player, std::int32_t counter, PlayerState::Time now) {
    goTo(player, counter, now);
    // Toggled only when playing, since toggling a paused player would start it.
    if (player.playing)
        togglePlaying(player, now);
}
