#include "Player.h"

#include "Unit1.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr std::chrono::nanoseconds FrameTime =
    std::chrono::nanoseconds(std::chrono::seconds(1)) / Player::FramesPerSecond;

std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

std::int32_t advanced(std::int32_t counter, std::int64_t frames) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) +
                                     static_cast<std::uint32_t>(frames));
}

// Each pixel of the frame as a square of `zoom` x `zoom`: nearest neighbour, exactly.
QImage zoomed(const Frame& frame, int zoom) {
    QImage picture(FrameWidth * zoom, FrameHeight * zoom, QImage::Format_RGB32);
    for (int y = 0; y < FrameHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y * zoom));
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb& pixel = frame.at(x, y);
            std::fill_n(line + x * zoom, zoom, qRgb(pixel.r, pixel.g, pixel.b));
        }
        for (int k = 1; k < zoom; ++k)
            std::copy_n(picture.constScanLine(y * zoom), picture.bytesPerLine(),
                        picture.scanLine(y * zoom + k));
    }
    return picture;
}

// Draws the player's picture at its own size, centred, over black.
class FrameView : public QWidget {
public:
    FrameView(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return picture_.size(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage((width() - picture_.width()) / 2, (height() - picture_.height()) / 2,
                          picture_);
    }

private:
    const QImage& picture_;
};

} // namespace

Player::Player(const GeneratorState& state, std::int32_t first, QWidget* parent, Clock clock)
    : QWidget(parent, Qt::Window), state_(state), clock_(clock ? std::move(clock) : steadyNow),
      home_(first), first_(first), shown_(first) {
    setObjectName(QStringLiteral("Player"));
    setWindowTitle(QStringLiteral("invmap \u2013 Play"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    view_ = new FrameView(picture_, this);
    view_->setObjectName(QStringLiteral("frameView"));
    line_ = new QLabel(this);
    line_->setObjectName(QStringLiteral("frameLine"));
    // As wide as the longest line from the start, so that the window never jumps as it changes.
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line_->setMinimumWidth(line_->fontMetrics().horizontalAdvance(
        QStringLiteral("Counter -2147483648    v10=71, u10=62, v20=135, u20=221    Zoom "
                       "8\u00d7    Playing  ")));
    targetToggle_ = new QCheckBox(QStringLiteral("As the &target draws it (T)"), this);
    targetToggle_->setFocusPolicy(Qt::NoFocus); // Space is the player's
    legend_ = new QLabel(
        QStringLiteral("Codes 1 to 5 in the five target colours; code 0 in magenta."), this);
    legend_->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(line_);
    layout->addWidget(targetToggle_);
    layout->addWidget(legend_);
    connect(targetToggle_, &QCheckBox::toggled, this, &Player::setTargetColours);

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Player::refresh);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(640, 480);
    zoom_ = zoomThatFits(available - QSize(64, 160)); // room for the frame and the lines
    playFrom(first);
}

int Player::zoomThatFits(const QSize& area) {
    return std::clamp(std::min(area.width() / FrameWidth, area.height() / FrameHeight), 1, MaxZoom);
}

QString Player::frameLine() const {
    return QStringLiteral("Counter %1    %2    Zoom %3\u00d7    %4")
        .arg(shown_)
        .arg(QString::fromStdString(offsetsLine(frameOffsets(shown_))))
        .arg(zoom_)
        .arg(playing_ ? QStringLiteral("Playing") : QStringLiteral("Paused"));
}

void Player::playFrom(std::int32_t first) {
    home_ = first_ = first;
    playing_ = true;
    start_ = clock_();
    showCounter(first);
    scheduleNextFrame();
}

std::int64_t Player::framesSinceStart() const {
    const std::chrono::nanoseconds elapsed =
        std::max(clock_() - start_, std::chrono::nanoseconds{});
    return elapsed / FrameTime;
}

void Player::refresh() {
    if (playing_)
        shown_ = advanced(first_, framesSinceStart());
    showCounter(shown_);
    scheduleNextFrame();
}

// Woken at the next frame's time, not before: fifty wake-ups a second.
void Player::scheduleNextFrame() {
    if (!playing_) {
        timer_.stop();
        return;
    }
    const std::chrono::nanoseconds next = start_ + (framesSinceStart() + 1) * FrameTime;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - clock_());
    timer_.start(std::max(wait, std::chrono::milliseconds(1)));
}

void Player::togglePlaying() {
    playing_ = !playing_;
    if (playing_) { // on from the frame shown
        first_ = shown_;
        start_ = clock_();
    }
    showCounter(shown_);
    scheduleNextFrame();
}

void Player::step(int frames) {
    if (!playing_)
        showCounter(advanced(shown_, frames));
}

void Player::goHome() {
    first_ = home_;
    start_ = clock_();
    showCounter(home_);
    scheduleNextFrame();
}

void Player::setZoom(int zoom) {
    zoomFits_ = false;
    zoom_ = std::clamp(zoom, 1, MaxZoom);
    showCounter(shown_);
    view_->updateGeometry();
    adjustSize();
}

void Player::setTargetColours(bool on) {
    targetColours_ = on;
    targetToggle_->setChecked(on);
    legend_->setVisible(on);
    showCounter(shown_);
}

void Player::showCounter(std::int32_t counter) {
    shown_ = counter;
    const Palette texture = targetColours_ ? targetColours(state_.tables.palette, CodeZeroColour)
                                           : state_.tables.palette;
    picture_ = zoomed(renderFrame(state_.frameTables, texture, counter), zoom_);
    line_->setText(frameLine());
    view_->update();
}

void Player::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (zoomFits_ && zoomThatFits(view_->size()) != zoom_) {
        zoom_ = zoomThatFits(view_->size());
        showCounter(shown_);
    }
}

void Player::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        togglePlaying();
        break;
    case Qt::Key_Left:
        step(-1);
        break;
    case Qt::Key_Right:
        step(1);
        break;
    case Qt::Key_Home:
        goHome();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(zoom_ + 1);
        break;
    case Qt::Key_Minus:
        setZoom(zoom_ - 1);
        break;
    case Qt::Key_T:
        setTargetColours(!targetColours_);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
