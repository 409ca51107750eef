#include "Player.h"

#include "QtPaths.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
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

// Draws the player's picture at its own size, centred, over black. It asks for the size of the
// frame at the zoom, drawn or not.
class FrameView : public QWidget {
public:
    FrameView(const QImage& picture, const PlayerState& state, QWidget* parent)
        : QWidget(parent), picture_(picture), state_(state) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return QSize(FrameWidth, FrameHeight) * state_.zoom; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.drawImage((width() - picture_.width()) / 2, (height() - picture_.height()) / 2,
                          picture_);
    }

private:
    const QImage& picture_;
    const PlayerState& state_;
};

} // namespace

Player::Player(const FrameTables& tables, const Palette& palette, std::int32_t first,
               QWidget* parent, Clock clock)
    : QWidget(parent, Qt::Window), tables_(tables), palette_(palette),
      clock_(clock ? std::move(clock) : steadyNow) {
    setObjectName(QStringLiteral("Player"));
    setWindowTitle(QStringLiteral("invmap \u2013 Play"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    view_ = new FrameView(picture_, state_, this);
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
    state_.zoom = openingZoom(available.width(), available.height());
    playFrom(first);
    // As large as that zoom needs: the size a window takes by itself is at most two thirds of
    // the screen, which would make the zoom that follows the window smaller than the one that
    // fits.
    resize(sizeHint());
}

QString Player::frameLine() const {
    return qtText(playerLine(state_));
}

void Player::playFrom(std::int32_t first) {
    ::playFrom(state_, first, clock_());
    draw();
    scheduleNextFrame();
}

void Player::refresh() {
    advanceTo(state_, clock_());
    draw();
    scheduleNextFrame();
}

bool Player::isSeen() const {
    const QWindow* window = windowHandle();
    return isVisible() && !isMinimized() && window && window->isExposed();
}

void Player::scheduleNextFrame() {
    const std::chrono::nanoseconds now = clock_();
    const std::optional<std::chrono::nanoseconds> next = nextFrameTime(state_, now);
    if (!next || !isSeen()) {
        timer_.stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now);
    timer_.start(std::max(wait, std::chrono::milliseconds(1)));
}

// A key's meaning is the window logic's; what it changes is drawn, and the timer follows it.
void Player::press(PlayerKey key) {
    const int zoom = state_.zoom;
    pressKey(state_, key, clock_());
    targetToggle_->setChecked(state_.targetColours);
    legend_->setVisible(state_.targetColours);
    draw();
    scheduleNextFrame();
    if (state_.zoom != zoom) {
        view_->updateGeometry();
        adjustSize();
    }
}

void Player::togglePlaying() {
    press(PlayerKey::Space);
}

void Player::step(int frames) {
    ::step(state_, frames);
    draw();
}

void Player::goHome() {
    press(PlayerKey::Home);
}

void Player::setZoom(int zoom) {
    ::setZoom(state_, zoom);
    draw();
    view_->updateGeometry();
    adjustSize();
}

void Player::setTargetColours(bool on) {
    if (on != state_.targetColours)
        press(PlayerKey::T);
}

void Player::draw() {
    if (!isSeen())
        return; // drawn again when it is seen
    ++drawn_;
    const Palette texture =
        state_.targetColours ? targetColours(palette_, CodeZeroColour) : palette_;
    picture_ = zoomed(renderFrame(tables_, texture, state_.shown), state_.zoom);
    line_->setText(frameLine());
    view_->update();
}

void Player::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (followArea(state_, view_->width(), view_->height()))
        draw();
}

// Seen again: the frame of now, and the timer from there. Unseen: the timer stops.
void Player::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    windowHandle()->installEventFilter(this);
    refresh();
}

void Player::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void Player::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        refresh();
}

// The window covered whole, or uncovered: the system tells by exposure.
bool Player::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, &Player::refresh); // once Qt has taken the new exposure
    return QWidget::eventFilter(watched, event);
}

void Player::keyPressEvent(QKeyEvent* event) {
    static const std::pair<int, PlayerKey> keys[] = {
        {Qt::Key_Space, PlayerKey::Space}, {Qt::Key_Left, PlayerKey::Left},
        {Qt::Key_Right, PlayerKey::Right}, {Qt::Key_Home, PlayerKey::Home},
        {Qt::Key_Plus, PlayerKey::Plus},   {Qt::Key_Equal, PlayerKey::Equals},
        {Qt::Key_Minus, PlayerKey::Minus}, {Qt::Key_T, PlayerKey::T},
    };
    for (const auto& [qtKey, key] : keys)
        if (event->key() == qtKey) {
            press(key);
            return;
        }
    QWidget::keyPressEvent(event);
}
