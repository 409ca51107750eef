/*
 * Keeps one PlayerState and one image at 1:1, and turns clock readings and input into what the
 * view shows. Most input goes through press(), which lets the window logic change the state, then
 * draws it and sets the timer again. The timer fires once; refresh() then brings the state up to
 * the clock's time, draws, and arms it for the next frame. draw() does nothing while isSeen() is
 * false, so the show, window-state and expose events lead back to refresh(). The tables and the
 * palette are read anew at each draw.
 */
#include "Player.h"

#include "FrameLine.h"
#include "FrameView.h"
#include "QtPaths.h"
#include "menu_table.h"
#include "player_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace {

// The steady clock doesn't jump when the system's time is set, so the counter doesn't either.
std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

} // namespace

// Holds `tables` and `palette` by reference, so both must outlive the player. The window isn't
// shown yet: playFrom() below sets the state, but draws nothing and starts no timer. The first
// refresh() once the window is exposed does both.
Player::Player(const FrameTables& tables, const Palette& palette, std::int32_t first,
               QWidget* parent, Clock clock)
    : QWidget(parent, Qt::Window), tables_(tables), palette_(palette),
      clock_(clock ? std::move(clock) : steadyNow) {
    setObjectName(QStringLiteral("Player"));
    setWindowTitle(qtText(windowTitleOf(MenuCommand::Play)));
    // Closing only hides the window, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    frame_ = QImage(FrameWidth, FrameHeight, QImage::Format_RGB32);
    frame_.fill(Qt::black);
    view_ = new FrameView(frame_, state_, this);
    view_->setObjectName(QStringLiteral("frameView"));
    // As wide as the longest line from the start, so that the window never jumps as it changes.
    line_ = new FrameLine(QStringLiteral("Counter -2147483648    v10=71, u10=62, v20=135, "
                                         "u20=221    Zoom 8\u00d7    Speed \u00bd\u00d7    "
                                         "Playing  "),
                          this);
    line_->setObjectName(QStringLiteral("frameLine"));
    inspector_ = new QLabel(this);
    inspector_->setObjectName(QStringLiteral("pixelInspector"));
    // Ignored: the label asks for no width of its own, so a long explanation can't widen the
    // window.
    inspector_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    inspector_->setTextInteractionFlags(Qt::TextSelectableByMouse); // to be copied into notes
    comparison_ = new QLabel(this);
    comparison_->setObjectName(QStringLiteral("comparison"));
    comparison_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    comparison_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    comparison_->setVisible(false);
    targetToggle_ = new QCheckBox(QStringLiteral("As the &target draws it (T)"), this);
    targetToggle_->setFocusPolicy(Qt::NoFocus); // Space is the player's
    counterField_ = new QLineEdit(this);
    counterField_->setObjectName(QStringLiteral("counterField"));
    counterField_->setPlaceholderText(QStringLiteral("Ctrl+G"));
    counterField_->setFocusPolicy(Qt::ClickFocus);
    // The longest counter, -2147483648, takes 11 characters.
    counterField_->setMaxLength(16);
    auto* counterLabel = new QLabel(QStringLiteral("&Go to counter:"), this);
    counterLabel->setBuddy(counterField_);
    legend_ = new QLabel(
        QStringLiteral("Codes 1 to 5 in the five target colours; code 0 in magenta."), this);
    legend_->setVisible(false);
    keys_ = new QLabel(qtText(playerKeysLegend()), this);
    keys_->setObjectName(QStringLiteral("playerKeys"));
    keys_->setWordWrap(true);
    keys_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    keys_->setForegroundRole(QPalette::PlaceholderText); // there to be read, not to stand out
    auto* controls = new QHBoxLayout;
    controls->addWidget(targetToggle_);
    controls->addStretch(1);
    controls->addWidget(counterLabel);
    controls->addWidget(counterField_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(line_);
    layout->addWidget(inspector_);
    layout->addWidget(comparison_);
    layout->addLayout(controls);
    layout->addWidget(legend_);
    layout->addWidget(keys_);
    connect(targetToggle_, &QCheckBox::toggled, this, &Player::setTargetColours);
    connect(counterField_, &QLineEdit::returnPressed, this,
            [this] { goToCounter(counterField_->text()); });
    auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(goTo, &QShortcut::activated, this, [this] {
        counterField_->setFocus(Qt::ShortcutFocusReason);
        counterField_->selectAll();
    });
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* fullScreen = new QShortcut(QKeySequence::FullScreen, this);
    connect(fullScreen, &QShortcut::activated, this, &Player::toggleFullScreen);
    view_->pointed = [this](std::optional<QPoint> pixel) {
        pointed_ = pixel;
        explainPixel();
    };
    view_->pinned = [this](std::optional<QPoint> pixel) {
        pinned_ = pixel == pinned_ ? std::nullopt : pixel; // a second click lets go
        explainPixel();
    };
    view_->clicked = [this] { press(PlayerKey::Space); };
    view_->resized = [this] { followViewArea(); };
    view_->wheeled = [this](int notch) { press(notch > 0 ? PlayerKey::Plus : PlayerKey::Minus); };

    // One shot at a time: each refresh() works out the next wait from a new clock reading, so no
    // fixed interval has to match the frame rate.
    timer_.setSingleShot(true);
    // Qt's default, a coarse timer, may be off by 5%, which would show as uneven motion.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Player::refresh);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(640, 480);
    // Set before sizeHint() is asked for below, since the size wanted depends on the zoom.
    state_.zoom = openingZoom(available.width(), available.height(),
                              screen ? screen->devicePixelRatio() : 1.0);
    playFrom(first);
    explainPixel(); // the hint
    // As large as that zoom needs: the size a window takes by itself is at most two thirds of
    // the screen, which would make the zoom that follows the window smaller than the one that
    // fits.
    resize(sizeHint());
}

// In device pixels, which the picture's place on the grid makes whole; drawn whole, also where
// the zoom makes it larger than the view.
QImage Player::picture() const {
    // The grab can only start at a whole logical pixel, so it takes the aligned rectangle around
    // the picture and then cuts the picture out in device pixels. At ratio 1.5, a picture 16
    // device pixels from the left has area.left() 10.67 and logical.left() 10: the cut starts at
    // 0.67 * 1.5 = 1 device pixel into the grab, and a width of 426.67 becomes 640.
    const qreal ratio = view_->devicePixelRatioF();
    const QRectF area = view_->pictureArea();
    const QRect logical = area.toAlignedRect();
    const QRect device(qRound((area.left() - logical.left()) * ratio),
                       qRound((area.top() - logical.top()) * ratio), qRound(area.width() * ratio),
                       qRound(area.height() * ratio));
    return view_->grab(logical).toImage().copy(device).convertToFormat(QImage::Format_RGB32);
}

void Player::toggleFullScreen() {
    // The xor flips the full-screen bit alone, so a maximized window is maximized again
    // afterwards. The state change reaches changeEvent(), which refreshes.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

QString Player::frameLine() const {
    return qtText(playerLine(state_));
}

// The :: here and in the methods below reaches the window logic's function, which the member of
// the same name would hide.
void Player::playFrom(std::int32_t first) {
    ::playFrom(state_, first, clock_());
    draw();
    scheduleNextFrame();
}

// The clock decides how far to go, not the number of timer shots, so one call is enough after any
// time unseen.
void Player::refresh() {
    advanceTo(state_, clock_());
    draw();
    scheduleNextFrame();
}

// isVisible() stays true for a window that others cover; isExposed() tells that case. The handle
// is null until the native window has been created.
bool Player::isSeen() const {
    const QWindow* window = windowHandle();
    return isVisible() && !isMinimized() && window && window->isExposed();
}

void Player::scheduleNextFrame() {
    const std::optional<std::chrono::milliseconds> wait = frameTimerWait(state_, clock_());
    if (!wait || !isSeen()) {
        timer_.stop();
        return;
    }
    // Starting a running timer replaces its pending shot, so repeated calls leave one shot due,
    // not several.
    timer_.start(*wait);
}

// A key's meaning is the window logic's; what it changes is drawn, and the timer follows it.
void Player::press(PlayerKey key) {
    // Remembered because pressKey() may change it, and only a changed zoom should resize the
    // window: any other key leaves the size the user gave it.
    const int zoom = state_.zoom;
    pressKey(state_, key, clock_());
    // V changes only which view of the comparison is drawn, so without a comparison there is
    // nothing to step.
    if (key == PlayerKey::V && compared_) {
        stepComparisonView(compared_);
        comparison_->setText(qtText(comparisonLine(*compared_)));
    }
    // If this changes the box, it emits toggled, which calls setTargetColours(). That finds the
    // state already equal and returns, so the key isn't pressed a second time.
    targetToggle_->setChecked(state_.targetColours);
    legend_->setVisible(state_.targetColours);
    draw();
    scheduleNextFrame();
    if (state_.zoom != zoom) {
        view_->updateGeometry();
        adjustSize();
    }
}

// Bad text leaves the state as it was and the focus in the field, with the text selected so that
// typing replaces it.
void Player::goToCounter(const QString& text) {
    const std::optional<std::int32_t> counter = counterFromText(text.toStdString());
    if (!counter) {
        QApplication::beep();
        counterField_->selectAll();
        QToolTip::showText(counterField_->mapToGlobal(QPoint(0, counterField_->height())),
                           QStringLiteral("A counter is a whole number from \u22122147483648 to "
                                          "2147483647."),
                           counterField_);
        return;
    }
    ::goTo(state_, *counter, clock_());
    draw();
    scheduleNextFrame();
    setFocus(Qt::OtherFocusReason); // the player's keys again
}

// compared_ is set before the drawing, because draw() picks the comparison's view when the counter
// shown is match.counter. It is kept until the next comparison, so coming back to that counter
// later shows the marks again.
void Player::showComparison(const FrameMatch& match, const QString& told) {
    compared_ = PlayerComparison{match, told.toStdString()};
    comparison_->setText(qtText(comparisonLine(*compared_)));
    comparison_->setVisible(true);
    ::pauseAt(state_, match.counter, clock_());
    draw();
    scheduleNextFrame();
}

// Also empty while the whole window is hidden, since isVisible() takes the parents into account.
QString Player::comparisonText() const {
    return comparison_->isVisible() ? comparison_->text() : QString();
}

QString Player::pixelExplanation() const {
    return inspector_->text();
}

// The pixel pointed at, or else the one pinned, in the frame shown: its two cells, their bytes,
// its texel, colour and code.
void Player::explainPixel() {
    const auto framePixel = [](std::optional<QPoint> point) {
        return point ? std::optional(FramePixel{point->x(), point->y()}) : std::nullopt;
    };
    inspector_->setText(qtText(inspectorLine(tables_, palette_, state_.shown, framePixel(pointed_),
                                             framePixel(pinned_), compared_)));
}

void Player::togglePlaying() {
    press(PlayerKey::Space);
}

// For a paused player, so the timer is left alone.
void Player::step(int frames) {
    ::step(state_, frames);
    draw();
}

void Player::goHome() {
    press(PlayerKey::Home);
}

// updateGeometry() has to come before adjustSize(): it drops the size the layout has cached for
// the view, and without it the window would be fitted to the old zoom.
void Player::setZoom(int zoom) {
    ::setZoom(state_, zoom);
    draw();
    view_->updateGeometry();
    adjustSize();
}

void Player::setTargetColours(bool on) {
    // Ends the circle between the check box and press(): only a real change is passed on as a key.
    if (on != state_.targetColours)
        press(PlayerKey::T);
}

// The state may move on while the window is unseen; only the pixels and texts wait.
void Player::draw() {
    if (!isSeen())
        return; // drawn again when it is seen
    ++drawn_;
    const Palette texture = drawnTexture(palette_, state_.targetColours);
    if (compared_ && state_.shown == compared_->match.counter)
        drawCompared();
    else
        renderFrameWords(tables_, texture, state_.shown, wordsOf(frame_));
    line_->setText(frameLine());
    view_->showFrame();
    // With the frame changed, the same pixel may come from other cells, so its explanation is
    // renewed. With no pixel chosen the hint stands, and needs no new text.
    if (pointed_ || pinned_)
        explainPixel();
}

// The comparison's view of the frame compared, opaque.
void Player::drawCompared() {
    const Frame frame = comparedFrame(tables_, palette_, *compared_);
    const std::span<std::uint32_t, FrameWidth* FrameHeight> words = wordsOf(frame_);
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb& p = frame.at(x, y);
            // Row by row, opaque, in the 0xAARRGGBB layout of Format_RGB32: the pixel at x = 3, y
            // = 2 is word 2 * FrameWidth + 3, and magenta (255, 0, 255) becomes 0xFFFF00FF.
            words[static_cast<std::size_t>(y) * FrameWidth + static_cast<std::size_t>(x)] =
                0xFF000000u | std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b;
        }
}

void Player::followViewArea() {
    // Measured in device pixels, as the zoom is: a view 640 wide at ratio 1.5 offers 960.
    const qreal ratio = devicePixelRatioF();
    if (followArea(state_, static_cast<int>(view_->width() * ratio),
                   static_cast<int>(view_->height() * ratio)))
        draw();
}

// Seen again: the frame of now, and the timer from there. Unseen: the timer stops.
void Player::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The native window exists by the time of the show event. Installing the filter again at a
    // later show doesn't double it, as Qt first removes the earlier entry.
    windowHandle()->installEventFilter(this);
    // If the window isn't exposed yet, this draws nothing, and the expose event brings the next
    // refresh.
    refresh();
}

void Player::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void Player::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimizing comes here too: refresh() then finds the window unseen and stops the timer.
    if (event->type() == QEvent::WindowStateChange)
        refresh();
}

// The window covered whole, or uncovered: the system tells by exposure.
bool Player::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, &Player::refresh); // once Qt has taken the new exposure
    // The event is only watched, and goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void Player::keyPressEvent(QKeyEvent* event) {
    static const std::pair<int, PlayerKey> keys[] = {
        {Qt::Key_Space, PlayerKey::Space},
        {Qt::Key_Left, PlayerKey::Left},
        {Qt::Key_Right, PlayerKey::Right},
        {Qt::Key_Home, PlayerKey::Home},
        {Qt::Key_Plus, PlayerKey::Plus},
        {Qt::Key_Equal, PlayerKey::Equals},
        {Qt::Key_Minus, PlayerKey::Minus},
        {Qt::Key_T, PlayerKey::T},
        {Qt::Key_PageUp, PlayerKey::PageUp},
        {Qt::Key_PageDown, PlayerKey::PageDown},
        {Qt::Key_BracketLeft, PlayerKey::Slower},
        {Qt::Key_BracketRight, PlayerKey::Faster},
        {Qt::Key_V, PlayerKey::V},
    };
    for (const auto& [qtKey, key] : keys)
        if (event->key() == qtKey) {
            press(key);
            // Returning without the base class leaves the event accepted, so it doesn't travel on
            // to a parent.
            return;
        }
    // Escape leaves the counter field for the player's keys, and closes the player from there.
    if (event->key() == Qt::Key_Escape) {
        // The line edit leaves Escape unhandled, so it arrives here even while the field has the
        // focus.
        if (counterField_->hasFocus())
            setFocus(Qt::ShortcutFocusReason);
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}
