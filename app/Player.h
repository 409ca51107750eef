#pragma once
// The player: the effect in motion in a window of its own, at 50 frames a second, the GIF
// preview's rate. The frame shown at time t after the start is the first counter plus
// floor(50 t), so a slow machine drops frames rather than slowing the effect down. Every frame is
// the one the tables produce for its counter, the same pixels "Generate" shows, each pixel drawn
// as a square of zoom x zoom (1 to 8): the largest that fits the window, until the user zooms.
//
// Keys: Space pauses and resumes, Left and Right step one frame while paused, Home goes back to
// the first counter, + and - zoom, T switches to the target's colours (each texel in the colour
// of its code in "tex", code 0 in magenta) and back.

#include "frame.h"

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
struct GeneratorState;

class Player : public QWidget {
    Q_OBJECT

public:
    static constexpr int FramesPerSecond = 50;
    static constexpr int MaxZoom = 8;
    static constexpr TColor CodeZeroColour = 0xFF00FF; // magenta, as 0x00BBGGRR
    // The time since some fixed moment; the steady clock, or a test's own.
    using Clock = std::function<std::chrono::nanoseconds()>;

    // Plays from counter `first`, reading the frame tables and the texture from `state` for
    // every frame, so that a new reading of the credits image shows at once.
    Player(const GeneratorState& state, std::int32_t first, QWidget* parent = nullptr,
           Clock clock = {});

    std::int32_t counter() const { return shown_; }
    int zoom() const { return zoom_; }
    bool isPlaying() const { return playing_; }
    bool showsTargetColours() const { return targetColours_; }
    const QImage& picture() const { return picture_; } // the frame as drawn, zoomed
    QString frameLine() const;                         // the counter and the offsets line

    void playFrom(std::int32_t first); // plays again from `first`
    void togglePlaying();
    void step(int frames);  // while paused
    void goHome();          // back to the first counter
    void setZoom(int zoom); // the user's zoom, kept as the window is resized
    void setTargetColours(bool on);
    // Reads the clock and the tables again: after the credits image was read again, and by the
    // frame timer.
    void refresh();

    // The largest zoom at which the frame fits `area`, 1 to MaxZoom.
    static int zoomThatFits(const QSize& area);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showCounter(std::int32_t counter);
    void draw();
    void scheduleNextFrame();
    std::int64_t framesSinceStart() const;

    const GeneratorState& state_;
    Clock clock_;
    QTimer timer_;
    std::int32_t home_, first_, shown_;
    std::chrono::nanoseconds start_{};
    bool playing_ = true, targetColours_ = false;
    int zoom_ = 1;
    bool zoomFits_ = true; // the zoom follows the window's size
    QImage picture_;
    QWidget* view_;
    QLabel* line_;
    QCheckBox* targetToggle_;
    QLabel* legend_;
};
