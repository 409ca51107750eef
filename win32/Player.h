#pragma once
// View > Play on Windows: the effect in motion in a window of its own, paced by the clock, each
// frame exactly the one the tables produce, each pixel a square of the zoom, from the player's
// logic (window/player_clock.h) as the Qt player is. While it is hidden or minimized no timer
// runs; seen again, it shows the frame of that moment.

#include "BaseWindow.h"
#include "TImage.h"
#include "compare.h"
#include "frame.h"
#include "player_clock.h"
#include "player_frame.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <windows.h>

class Player : public BaseWindow<Player> {
public:
    using Clock = std::function<std::chrono::nanoseconds()>; // the steady clock, or a test's
    static constexpr UINT_PTR FrameTimer = 1;

    // Plays from counter `first`, reading `tables` and `palette` for every frame, so that a new
    // reading of the credits image shows at once.
    Player(const FrameTables& tables, const Palette& palette, std::int32_t first, HWND owner,
           Clock clock = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void playFrom(std::int32_t first);
    void refresh(); // reads the clock and the tables again, draws, and sets the next tick
    void press(PlayerKey key);
    const PlayerState& state() const { return state_; }
    std::wstring frameLine() const; // the counter and the offsets line, as it shows them
    HWND frameArea() const { return area_; }
    HWND counterField() const { return field_; }
    bool isSeen() const;
    // Goes to the counter typed, as the counter field does on Enter; text that is no counter
    // changes nothing and is told.
    void goToCounter(const std::wstring& text);
    // The pixel pointed at (none: off the frame) in frame pixels, or the one pinned by a right
    // click; where it comes from, as the line under the frame shows it.
    void point(std::optional<POINT> pixel);
    void pin(std::optional<POINT> pixel);
    std::wstring pixelExplanation() const;
    void toggleFullScreen(); // F11
    // A screenshot's comparison: paused at the counter found, the pixels that differ marked in
    // magenta on that counter's frame, and the result told in the inspector's line.
    void showComparison(const FrameMatch& match, const std::wstring& told);
    bool isFullScreen() const { return fullScreen_; }

private:
    friend class BaseWindow<Player>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void takeDpi(int dpi);
    void layOut();
    void draw();
    void drawCompared(FrameWords words) const;
    void scheduleNextFrame(bool ticked = false);
    void stopTimer();
    void explainPixel();
    std::optional<POINT> pixelAt(int x, int y) const; // a point of the window, in the frame
    static LRESULT CALLBACK fieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR player);

    const FrameTables& tables_;
    const Palette& palette_;
    Clock clock_;
    PlayerState state_;
    HWND area_ = nullptr, line_ = nullptr, inspector_ = nullptr, keys_ = nullptr;
    HWND label_ = nullptr, field_ = nullptr;
    std::optional<POINT> pointed_, pinned_;
    std::optional<PlayerComparison> compared_;             // drawn as its view at its counter
    std::optional<std::chrono::milliseconds> timerPeriod_; // the frame timer's, while it runs
    bool fullScreen_ = false;
    WINDOWPLACEMENT placement_{}; // before full screen
    HFONT font_ = nullptr;
    int scale_ = 1; // device pixels a frame pixel at zoom 1: the DPI's whole factor
    int dpi_ = 96;  // the text's and the lines' DPI
};
