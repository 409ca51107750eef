// The player on the page: the window logic's clock, keys, frames and inspector (player_clock.h,
// player_frame.h), driven by the page's script (player.js), which passes the time, the keys and
// the pointer in and draws what it is handed. Every frame is the one the tables produce for its
// counter, each of its pixels a zoom x zoom square of the screen's own pixels.

#include "player.h"

#include "file_error.h"
#include "frame.h"
#include "menu_table.h"
#include "page_compare.h"
#include "page_files.h"
#include "page_state.h"
#include "player_frame.h"
#include "player_words.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <emscripten/emscripten.h>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The view: what the player shows, each a call into player.js's invmapPlayerView. A frame comes
// with its counter and the clock's time it was drawn for, in nanoseconds.
EM_JS(void, jsOpenPlayer, (), { invmapPlayerView.open(); }); // shown, or brought to the front
EM_JS(void, jsShowPlayerFrame,
      (const std::uint32_t* pixels, int width, int height, int zoom, std::int32_t counter,
       double drawnAt),
      { invmapPlayerView.showFrame(pixels, width, height, zoom, counter, drawnAt); });
EM_JS(void, jsShowPlayerLine, (const char* line),
      { invmapPlayerView.showLine(UTF8ToString(line)); });
EM_JS(void, jsShowInspector, (const char* line),
      { invmapPlayerView.showInspector(UTF8ToString(line)); });
EM_JS(void, jsShowComparison, (const char* line),
      { invmapPlayerView.showComparison(UTF8ToString(line)); });
EM_JS(void, jsShowTargetColours, (bool on), { invmapPlayerView.showTargetColours(on); });
// The page's clock and area, where the player opens.
EM_JS(double, jsNow, (), { return performance.now(); });
EM_JS(int, jsAreaWidth, (), { return innerWidth; });
EM_JS(int, jsAreaHeight, (), { return innerHeight; });
EM_JS(double, jsPixelRatio, (), { return devicePixelRatio; });
EM_JS(void, jsRefuseCounter, (const char* why),
      { invmapPlayerView.refuseCounter(UTF8ToString(why)); });

namespace {

struct PagePlayer {
    bool made = false; // opened once
    bool open = false;
    bool pageSeen = true; // the page not hidden
    bool seen() const { return open && pageSeen; }
    PlayerState state;
    std::optional<FramePixel> pointed, pinned;
    std::optional<PlayerComparison> compared; // drawn as its view at its counter
    PlayerState::Time now{};                  // the page's clock at the last call
    std::int32_t drawnCounter = 0;
    int drawnZoom = 0; // 0: nothing drawn since the tables or the colours changed
    std::vector<std::uint32_t> zoomed;
};
PagePlayer player;
std::string text; // the last text handed to the script

// The page's clock, performance.now() in milliseconds, as the window logic's time.
PlayerState::Time timeOf(double milliseconds) {
    return PlayerState::Time(std::llround(milliseconds * 1e6));
}

// A word 0xAARRGGBB as a canvas's bytes R, G, B, A in memory.
std::uint32_t canvasWord(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

std::optional<FramePixel> framePixelAt(int deviceX, int deviceY) {
    const int zoom = player.state.zoom;
    if (deviceX < 0 || deviceY < 0 || deviceX >= FrameWidth * zoom || deviceY >= FrameHeight * zoom)
        return std::nullopt;
    return FramePixel{deviceX / zoom, deviceY / zoom};
}

void explainPixel() {
    const GeneratorState& state = pageState();
    jsShowInspector(inspectorLine(state.frameTables, state.tables.palette, player.state.shown,
                                  player.pointed, player.pinned, player.compared)
                        .c_str());
}

// The frame shown at 1:1, as the windows' players draw it: the comparison's view at its
// counter, the frame in the texture's or the target's colours elsewhere.
void renderShown(std::span<std::uint32_t, FrameWidth * FrameHeight> words) {
    const GeneratorState& state = pageState();
    const std::int32_t counter = player.state.shown;
    if (player.compared && counter == player.compared->match.counter) {
        const Frame frame =
            comparedFrame(state.frameTables, state.tables.palette, *player.compared);
        for (int y = 0; y < FrameHeight; ++y)
            for (int x = 0; x < FrameWidth; ++x) {
                const Rgb& p = frame.at(x, y);
                words[static_cast<std::size_t>(y) * FrameWidth + static_cast<std::size_t>(x)] =
                    0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
            }
        return;
    }
    renderFrameWords(state.frameTables,
                     drawnTexture(state.tables.palette, player.state.targetColours), counter,
                     words);
}

void draw() {
    if (!player.seen())
        return; // drawn again when it is seen
    std::array<std::uint32_t, FrameWidth * FrameHeight> words{};
    renderShown(words);
    for (std::uint32_t& word : words)
        word = canvasWord(word);
    const int zoom = player.state.zoom;
    const int width = FrameWidth * zoom;
    player.zoomed.resize(static_cast<std::size_t>(width) * FrameHeight * zoom);
    zoomFrameWords(words, {0, FrameHeight}, zoom, player.zoomed.data(), width);
    player.drawnCounter = player.state.shown;
    player.drawnZoom = zoom;
    jsShowPlayerFrame(player.zoomed.data(), width, FrameHeight * zoom, zoom, player.state.shown,
                      static_cast<double>(player.now.count()));
    jsShowPlayerLine(playerLine(player.state).c_str());
    if (player.pointed || player.pinned)
        explainPixel();
}

// Drawn again where its counter or zoom changed, or anything else (`changed`).
void show(bool changed = false) {
    if (changed || player.drawnZoom != player.state.zoom ||
        player.drawnCounter != player.state.shown)
        draw();
}

// The keys by the names the browser gives them (KeyboardEvent.key).
std::optional<PlayerKey> keyNamed(const std::string& name) {
    static const std::pair<const char*, PlayerKey> Keys[] = {
        {" ", PlayerKey::Space},
        {"ArrowLeft", PlayerKey::Left},
        {"ArrowRight", PlayerKey::Right},
        {"Home", PlayerKey::Home},
        {"+", PlayerKey::Plus},
        {"=", PlayerKey::Equals},
        {"-", PlayerKey::Minus},
        {"t", PlayerKey::T},
        {"T", PlayerKey::T},
        {"PageUp", PlayerKey::PageUp},
        {"PageDown", PlayerKey::PageDown},
        {"[", PlayerKey::Slower},
        {"]", PlayerKey::Faster},
        {"v", PlayerKey::V},
        {"V", PlayerKey::V},
    };
    for (const auto& [keyName, key] : Keys)
        if (name == keyName)
            return key;
    return std::nullopt;
}

void press(PlayerKey key) {
    pressKey(player.state, key, player.now);
    if (key == PlayerKey::V && player.compared) {
        stepComparisonView(player.compared);
        jsShowComparison(comparisonLine(*player.compared).c_str());
    }
    jsShowTargetColours(player.state.targetColours);
    show(true);
}

// View > Play from `counter` at `now` (ms), the zoom that fits an area of `width` x `height`
// logical pixels of `ratio` device pixels each where it opens.
void play(std::int32_t counter, double now, int width, int height, double ratio) {
    player.now = timeOf(now);
    if (!player.made) { // closed, it keeps its zoom and colours, as a window hidden does
        player.made = true;
        player.state.zoom = openingZoom(width, height, ratio);
        explainPixel(); // the hint
    }
    if (playStartsAgain(player.state, counter, player.seen()))
        playFrom(player.state, counter, player.now);
    player.open = true;
    jsOpenPlayer(); // in front, its keys taken, as a window brought to the front
    tellShownPlayer(shownPagePlayer());
    jsShowTargetColours(player.state.targetColours);
    show(true);
}

// No exception crosses into the script: what went wrong (no memory for a frame) is told in the
// status bar in the system's words, and the player stays as it was.
template <typename Step> auto guarded(Step step) -> decltype(step()) {
    return guardedStep(step,
                       [](const std::exception& error) { showPageOutcome(failureText(error)); });
}

} // namespace

const PlayerState* shownPagePlayer() {
    return player.seen() ? &player.state : nullptr;
}

void refreshPagePlayer() {
    if (player.open)
        show(true);
}

void openPagePlayer(std::int32_t first) {
    play(first, jsNow(), jsAreaWidth(), jsAreaHeight(), jsPixelRatio());
}

void showPagePlayerComparison(const FrameMatch& match, const std::string& told) {
    openPagePlayer(pageState().frameCounter); // as the windows play first
    player.compared = PlayerComparison{match, told};
    jsShowComparison(comparisonLine(*player.compared).c_str());
    pauseAt(player.state, match.counter, player.now);
    show(true);
}

extern "C" {

// Whether the page is seen (not hidden), at `now`: nothing is drawn while it is not, and seen
// again, the player shows the frame of now.
EMSCRIPTEN_KEEPALIVE void invmapPageVisible(bool seen, double now) {
    guarded([&] {
        player.now = timeOf(now);
        player.pageSeen = seen;
        tellShownPlayer(shownPagePlayer());
        advanceTo(player.state, player.now);
        if (player.seen())
            show(true);
    });
}

EMSCRIPTEN_KEEPALIVE void invmapPlayerClosed() {
    player.open = false;
    player.pointed.reset();
    tellShownPlayer(nullptr);
}

// A comparison found its frame: the player plays and shows it, as the windows' do.
EMSCRIPTEN_KEEPALIVE void invmapPlayerShowComparison() {
    guarded([] {
        if (const PageComparison* comparison = lastComparison())
            showPagePlayerComparison(comparison->match, comparison->told);
    });
}

// A frame of the page's display at `now`: the counter the clock gives, drawn where it changed.
// Whether the player plays on where it is seen, so that the script asks for the next; hidden or
// paused, it rests.
EMSCRIPTEN_KEEPALIVE bool invmapPlayerTick(double now) {
    return guarded([&] {
        player.now = timeOf(now);
        advanceTo(player.state, player.now);
        show();
        return player.seen() && player.state.playing;
    });
}

// A key the browser names `name` at `now`; whether it is the player's.
EMSCRIPTEN_KEEPALIVE bool invmapPlayerKey(const char* name, double now) {
    return guarded([&] {
        const std::optional<PlayerKey> key = keyNamed(name);
        if (!key)
            return false;
        player.now = timeOf(now);
        press(*key); // from the frame the user sees
        return true;
    });
}

// The wheel, a notch in (`in`) or out.
EMSCRIPTEN_KEEPALIVE void invmapPlayerWheel(bool in, double now) {
    guarded([&] {
        player.now = timeOf(now);
        press(in ? PlayerKey::Plus : PlayerKey::Minus);
    });
}

// The page's area changed: `width` x `height` logical pixels of `ratio` device pixels; the
// zoom follows it while the user has not zoomed.
EMSCRIPTEN_KEEPALIVE void invmapPlayerArea(int width, int height, double ratio) {
    guarded([&] {
        if (!player.state.zoomFits)
            return;
        player.state.zoom = openingZoom(width, height, ratio);
        show();
    });
}

// The pointer at (`x`, `y`) device pixels of the picture; outside it where `inside` is false.
EMSCRIPTEN_KEEPALIVE void invmapPlayerPoint(int x, int y, bool inside) {
    guarded([&] {
        player.pointed = inside ? framePixelAt(x, y) : std::nullopt;
        explainPixel();
    });
}

// A right click at (`x`, `y`) device pixels: that pixel pinned, or let go where it was pinned.
EMSCRIPTEN_KEEPALIVE void invmapPlayerPin(int x, int y) {
    guarded([&] {
        const std::optional<FramePixel> pixel = framePixelAt(x, y);
        player.pinned = pixel == player.pinned ? std::nullopt : pixel;
        explainPixel();
    });
}

// The counter field's text on Enter, at `now`: the player goes there, playing on or paused;
// whether it was a counter (the refusal told where not).
EMSCRIPTEN_KEEPALIVE bool invmapPlayerGoTo(const char* typed, double now) {
    return guarded([&] {
        const std::optional<std::int32_t> counter = counterFromText(typed);
        if (!counter) {
            jsRefuseCounter(CounterRefusal);
            return false;
        }
        player.now = timeOf(now);
        goTo(player.state, *counter, player.now);
        show();
        return true;
    });
}

// The player's words, one a line: its title, the target colours' caption and legend, the
// counter field's caption, the close button's and the keys written under the picture.
EMSCRIPTEN_KEEPALIVE const char* invmapPlayerWords() {
    return guarded([&] {
        text = windowTitleOf(MenuCommand::Play) + "\n";
        for (const char* words :
             {TargetColoursCaption, TargetColoursLegend, GoToCounterCaption, ClosePlayerCaption})
            text += std::string(words) + "\n";
        text += playerKeysLegend() + "\n";
        return text.c_str();
    });
}

} // extern "C"
