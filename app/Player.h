#pragma once
// The player window: the effect in motion, each frame the one the tables produce for its
// counter, the same pixels "Generate" shows, zoomed by whole pixels. Its clock, zoom and keys
// are the window logic's (player_clock.h); this draws them.
//
// Keys: Space pauses and resumes, Left and Right step one frame while paused, Page Up and Page
// Down go a second back and on, Ctrl+G goes to a counter typed, Home goes back to the first
// counter, [ and ] play slower and faster, + and - zoom, T switches to the target's colours
// (each texel in the colour of its code in "tex", code 0 in magenta) and back. Pointing at a
// pixel tells where it comes from; a click pins it while the frames go on.

#include "compare.h"
#include "frame.h"
#include "player_clock.h"
#include "player_frame.h"

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class FrameLine;
class FrameView;
class QCheckBox;
class QLabel;
class QLineEdit;

class Player : public QWidget {
    Q_OBJECT

public:
    static constexpr int FramesPerSecond = PlayerFramesPerSecond;
    // The time since some fixed moment; the steady clock, or a test's own.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // Plays from counter `first`, reading `tables` and `palette` for every frame, so that a new
    // reading of the credits image shows at once.
    Player(const FrameTables& tables, const Palette& palette, std::int32_t first,
           QWidget* parent = nullptr, Clock clock = {});

    std::int32_t counter() const { return state_.shown; }
    int zoom() const { return state_.zoom; }
    bool isPlaying() const { return state_.playing; }
    bool showsTargetColours() const { return state_.targetColours; }
    const PlayerState& state() const { return state_; }
    QImage picture() const;    // the frame as the view draws it, zoomed, in device pixels
    QString frameLine() const; // the counter and the offsets line
    // Where the pixel pointed at, or pinned by a click, comes from, as the line under the
    // frame shows it; a hint where there is none.
    QString pixelExplanation() const;
    // Goes to the counter typed, as the counter field does on Enter: playing on from it, or
    // paused at it. Text that is no counter changes nothing and is told.
    void goToCounter(const QString& text);
    // A screenshot's comparison: paused at the counter found, the pixels that differ marked in
    // magenta on that counter's frame, and the result told under the frame.
    void showComparison(const FrameMatch& match, const QString& told);
    QString comparisonText() const;

    void playFrom(std::int32_t first); // plays again from `first`
    void togglePlaying();
    void step(int frames);  // while paused
    void goHome();          // back to the first counter
    void setZoom(int zoom); // the user's zoom, kept as the window is resized
    void setTargetColours(bool on);
    void toggleFullScreen(); // F11
    // Reads the clock and the tables again: after the credits image was read again, and by the
    // frame timer.
    void refresh();

    // Whether anybody can see it: shown, not minimized, not fully covered. While nobody can, no
    // timer runs and nothing is drawn; the clock keeps the counter right for when it is seen.
    bool isSeen() const;
    long framesDrawn() const { return drawn_; }
    bool frameTimerRuns() const { return timer_.isActive(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(PlayerKey key);
    void draw();
    void drawCompared();
    void scheduleNextFrame();
    void explainPixel();
    void followViewArea(); // the zoom that fits the view, while the user has not zoomed

    const FrameTables& tables_;
    const Palette& palette_;
    Clock clock_;
    QTimer timer_;
    PlayerState state_;
    QImage frame_; // the frame at 1:1, which the view draws zoomed
    FrameView* view_;
    FrameLine* line_;
    QCheckBox* targetToggle_;
    QLabel* legend_;
    QLabel* keys_; // the player's keys, written under the picture
    QLabel* inspector_;
    QLineEdit* counterField_;
    std::optional<QPoint> pointed_, pinned_; // frame pixels
    QLabel* comparison_;
    std::optional<PlayerComparison> compared_; // drawn as its view at its counter
    long drawn_ = 0;
};
