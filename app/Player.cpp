#include "Player.h"

#include "QtPaths.h"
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

std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// The frame's pixels in the 32-bit picture, a row of FrameWidth words after another.
std::span<std::uint32_t, FrameWidth * FrameHeight> wordsOf(QImage& picture) {
    return std::span<std::uint32_t, FrameWidth * FrameHeight>(
        reinterpret_cast<std::uint32_t*>(picture.bits()), FrameWidth * FrameHeight);
}
std::span<const std::uint32_t, FrameWidth * FrameHeight> wordsOf(const QImage& picture) {
    return std::span<const std::uint32_t, FrameWidth * FrameHeight>(
        reinterpret_cast<const std::uint32_t*>(picture.constBits()), FrameWidth * FrameHeight);
}

} // namespace

// The counter and offsets line, composed from pieces drawn once: each run of text between the
// numbers, and each digit, is drawn into a picture of its own on the line's background the
// first time it shows. The line is one picture, in device pixels, into which the pieces that
// changed from one line to the next are copied row by row; the widget paints only the span they
// cover. So a line that changes fifty times a second costs no text layout, no glyph drawing, no
// allocation and one copy onto the screen.
class FrameLine : public QWidget {
public:
    FrameLine(const QString& longest, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent); // its own background: the window's is not drawn
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        longest_ = longest;
        followRatio();
    }
    QSize sizeHint() const override { return {minimumWidth(), fontMetrics().height()}; }
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        followRatio();
        layOut(text, next_);
        std::swap(placed_, next_);
        update(compose(next_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        followRatio();
        if (line_.size() != deviceSize())
            composeWhole();
        // Device pixel for device pixel; the painter's clip keeps it to the area to repaint.
        QPainter(this).drawImage(QPointF(0, 0), line_);
    }
    void resizeEvent(QResizeEvent*) override { composeWhole(); }
    // Another font or palette: every piece is drawn again.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::FontChange && event->type() != QEvent::PaletteChange)
            return;
        ratio_ = 0;
        followRatio();
        update();
    }

private:
    struct Placed {
        const QImage* piece; // in digits_ or runs_, which never move one
        int left;            // in device pixels
    };
    // Pieces drawn at another pixel ratio (another screen, or none yet) are drawn again, and the
    // line is composed whole when next painted.
    void followRatio() {
        if (ratio_ == devicePixelRatioF())
            return;
        ratio_ = devicePixelRatioF();
        digits_ = {};
        runs_.clear();
        fitLongest();
        layOut(text_, placed_);
        line_ = QImage();
    }
    QSize deviceSize() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }
    // The logical pixels that device columns [left, right) touch, the line's whole height.
    QRect logicalSpan(int left, int right) const {
        const qreal ratio = devicePixelRatioF();
        return QRectF(left / ratio, 0, (right - left) / ratio, height()).toAlignedRect() & rect();
    }
    // As wide as the longest line, so that the window never jumps as the line changes.
    void fitLongest() {
        layOut(longest_, next_);
        const int right = next_.empty() ? 0 : next_.back().left + next_.back().piece->width();
        setMinimumWidth(static_cast<int>(std::ceil(right / devicePixelRatioF())));
        next_.clear();
    }
    // The line's pieces where they are drawn: a run up to the next digit, or a digit alone.
    void layOut(const QString& text, std::vector<Placed>& placed) {
        placed.clear();
        int left = 0;
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = at + 1;
            if (!text[at].isDigit())
                while (end < text.size() && !text[end].isDigit())
                    ++end;
            const QImage& piece = pieceOf(QStringView(text).sliced(at, end - at));
            placed.push_back({&piece, left});
            left += piece.width();
            at = end;
        }
    }
    // Copies into the line what differs from `before`, the line drawn last, and gives the
    // logical area that changed: the pieces that changed up to the first that moved, and from
    // there to the end of the longer line, composed anew.
    QRect compose(const std::vector<Placed>& before) {
        if (line_.size() != deviceSize())
            return rect(); // composed whole when painted
        std::size_t kept = 0;
        while (kept < placed_.size() && kept < before.size() &&
               placed_[kept].left == before[kept].left)
            ++kept;
        int left = line_.width(), right = 0;
        if (kept < placed_.size() || kept < before.size()) {
            // Where the first piece moved, in either line; a piece before it may have grown over
            // that place, so it is copied after the background.
            left = std::min(kept < placed_.size() ? placed_[kept].left : line_.width(),
                            kept < before.size() ? before[kept].left : line_.width());
            composeFrom(left, kept);
            right = std::max(before.empty() ? 0 : rightOf(before.back()),
                             placed_.empty() ? 0 : rightOf(placed_.back()));
        }
        for (std::size_t i = 0; i < kept; ++i)
            if (before[i].piece != placed_[i].piece) {
                copyPiece(placed_[i]);
                left = std::min(left, placed_[i].left);
                right = std::max(right, rightOf(placed_[i]));
            }
        return left < right ? logicalSpan(left, right) : QRect();
    }
    static int rightOf(const Placed& placed) { return placed.left + placed.piece->width(); }
    void composeWhole() {
        if (line_.size() != deviceSize().expandedTo(QSize(1, 1))) {
            line_ = QImage(deviceSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            line_.setDevicePixelRatio(devicePixelRatioF());
        }
        composeFrom(0, 0);
    }
    // The line's background from device column `from` on, and pieces `first` on over it.
    void composeFrom(int from, std::size_t first) {
        const QRgb background = palette().window().color().rgb();
        uchar* bits = line_.bits();
        for (int y = 0; y < line_.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(bits + y * line_.bytesPerLine());
            std::fill(row + std::min(from, line_.width()), row + line_.width(), background);
        }
        for (std::size_t i = first; i < placed_.size(); ++i)
            copyPiece(placed_[i]);
    }
    // The piece's rows into the line's, centred in its height; what lies beyond the line is cut.
    void copyPiece(const Placed& placed) {
        const QImage& piece = *placed.piece;
        const int top = (line_.height() - piece.height()) / 2;
        const int width = std::min(piece.width(), line_.width() - placed.left);
        if (width <= 0)
            return;
        const int end = std::min(piece.height(), line_.height() - top);
        uchar* left = line_.bits() + placed.left * 4;
        for (int y = std::max(0, -top); y < end; ++y)
            std::memcpy(left + (top + y) * line_.bytesPerLine(), piece.constScanLine(y),
                        static_cast<std::size_t>(width) * 4);
    }
    const QImage& pieceOf(QStringView text) {
        if (text.size() == 1 && text[0].isDigit()) {
            std::optional<QImage>& digit = digits_[text[0].digitValue()];
            if (!digit)
                digit = drawn(text.toString());
            return *digit;
        }
        for (const auto& [run, piece] : runs_)
            if (run == text)
                return piece;
        return runs_.emplace_back(text.toString(), drawn(text.toString())).second;
    }
    // The piece on the line's background, as wide as its advance, in device pixels.
    QImage drawn(const QString& text) const {
        const QFontMetrics metrics = fontMetrics();
        const qreal ratio = devicePixelRatioF();
        QImage piece(
            (QSizeF(std::max(metrics.horizontalAdvance(text), 1), metrics.height()) * ratio)
                .toSize(),
            QImage::Format_RGB32);
        piece.setDevicePixelRatio(ratio);
        piece.fill(palette().window().color());
        QPainter painter(&piece);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(0, metrics.ascent()), text);
        return piece;
    }
    QString longest_;
    QString text_;
    std::vector<Placed> placed_, next_; // the line drawn, and the one before it
    QImage line_;                       // the line in device pixels
    qreal ratio_ = 0;                   // the pixel ratio the pieces are drawn at
    std::array<std::optional<QImage>, 10> digits_;
    std::deque<std::pair<QString, QImage>> runs_; // a dozen: the runs between numbers
};

// Draws the frame zoomed by whole device pixels, centred on the device pixel grid, over black:
// the frame is enlarged a band at a time into a picture it keeps, a block of device pixels a
// frame pixel, and copied onto the screen as it stands, exactly at any screen scaling. A new frame
// repaints only the picture; the border is filled where a repaint of the view needs it. It asks for
// the size of the frame at the zoom, drawn or not. Pointing at a pixel of the frame is told as that
// pixel of the frame; a click pauses or resumes, a right click pins the pixel; the wheel zooms.
class FrameView : public QWidget {
public:
    using PixelCall = std::function<void(std::optional<QPoint>)>;
    FrameView(const QImage& frame, const PlayerState& state, QWidget* parent)
        : QWidget(parent), frame_(frame), state_(state) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMouseTracking(true);
    }
    PixelCall pointed; // the pixel under the pointer, none off the frame
    PixelCall pinned;
    std::function<void()> clicked;
    std::function<void(int)> wheeled; // +1 a notch away from the user, -1 towards
    std::function<void()> resized;
    QSize sizeHint() const override {
        return (QSizeF(FrameWidth, FrameHeight) * state_.zoom / devicePixelRatioF())
            .toSize()
            .expandedTo(QSize(1, 1));
    }
    // In logical pixels, on the device pixel grid.
    QRectF pictureArea() const {
        const qreal ratio = devicePixelRatioF();
        const QSize device = frame_.size() * state_.zoom;
        const qreal left = std::floor((width() * ratio - device.width()) / 2);
        const qreal top = std::floor((height() * ratio - device.height()) / 2);
        return {QPointF(left, top) / ratio, QSizeF(device) / ratio};
    }
    // A new frame: the picture repainted; all of the view when the picture's size changed, which
    // leaves a border to draw.
    void showFrame() {
        const QRectF picture = pictureArea();
        if (picture.size() == shownSize_)
            return update(picture.toAlignedRect() & rect());
        shownSize_ = picture.size();
        update();
    }

protected:
    // The view's own size, which the lines under it may change after the window's.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        resized();
    }
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRectF picture = pictureArea();
        // The border around the whole logical pixels the picture covers, then the picture.
        const QRect inner(QPoint(static_cast<int>(std::ceil(picture.left())),
                                 static_cast<int>(std::ceil(picture.top()))),
                          QPoint(static_cast<int>(std::floor(picture.right())) - 1,
                                 static_cast<int>(std::floor(picture.bottom())) - 1));
        for (const QRect& part : event->region().subtracted(inner))
            painter.fillRect(part, Qt::black);
        drawPicture(painter, picture, event->region());
    }
    void mouseMoveEvent(QMouseEvent* event) override { pointed(pixelAt(event->position())); }
    void leaveEvent(QEvent*) override { pointed(std::nullopt); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            clicked();
        else if (event->button() == Qt::RightButton)
            pinned(pixelAt(event->position()));
    }
    // A notch is 120 eighths of a degree; touchpads send parts of one, which add up.
    void wheelEvent(QWheelEvent* event) override {
        wheel_ += event->angleDelta().y();
        for (; wheel_ >= 120; wheel_ -= 120)
            wheeled(+1);
        for (; wheel_ <= -120; wheel_ += 120)
            wheeled(-1);
        event->accept();
    }

private:
    std::optional<QPoint> pixelAt(QPointF at) const {
        const QRectF picture = pictureArea();
        if (!picture.contains(at))
            return std::nullopt;
        const QPointF inside = (at - picture.topLeft()) * devicePixelRatioF() / state_.zoom;
        return QPoint(std::min(static_cast<int>(inside.x()), FrameWidth - 1),
                      std::min(static_cast<int>(inside.y()), FrameHeight - 1));
    }

    // The picture a band of frame rows at a time, each band enlarged into one kept picture small
    // enough to stay in the processor's cache from the enlarging to the copy onto the screen.
    static constexpr int BandRows = 13;
    static_assert(FrameHeight % BandRows == 0, "whole bands");
    void drawPicture(QPainter& painter, const QRectF& picture, const QRegion& region) {
        const int zoom = state_.zoom;
        const qreal ratio = devicePixelRatioF();
        if (zoom == 1) { // the frame as it is, a device pixel a pixel
            QImage shown(frame_.constBits(), FrameWidth, FrameHeight, frame_.bytesPerLine(),
                         frame_.format());
            shown.setDevicePixelRatio(ratio);
            return painter.drawImage(picture.topLeft(), shown);
        }
        if (band_.size() != QSize(FrameWidth, BandRows) * zoom ||
            band_.devicePixelRatio() != ratio) {
            band_ = QImage(QSize(FrameWidth, BandRows) * zoom, QImage::Format_RGB32);
            band_.setDevicePixelRatio(ratio);
        }
        for (int first = 0; first < FrameHeight; first += BandRows) {
            const QRectF area(picture.left(), picture.top() + first * zoom / ratio, picture.width(),
                              BandRows * zoom / ratio);
            if (!region.intersects(area.toAlignedRect()))
                continue;
            zoomFrameWords(wordsOf(frame_), {first, BandRows}, zoom,
                           reinterpret_cast<std::uint32_t*>(band_.bits()),
                           band_.bytesPerLine() / 4);
            painter.drawImage(area.topLeft(), band_);
        }
    }

    const QImage& frame_; // 1:1
    const PlayerState& state_;
    QImage band_;      // BandRows frame rows at the zoom, in device pixels
    QSizeF shownSize_; // of the picture last shown
    int wheel_ = 0;
};

Player::Player(const FrameTables& tables, const Palette& palette, std::int32_t first,
               QWidget* parent, Clock clock)
    : QWidget(parent, Qt::Window), tables_(tables), palette_(palette),
      clock_(clock ? std::move(clock) : steadyNow) {
    setObjectName(QStringLiteral("Player"));
    setWindowTitle(QStringLiteral("invmap \u2013 Play"));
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

    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Player::refresh);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(640, 480);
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
    const qreal ratio = view_->devicePixelRatioF();
    const QRectF area = view_->pictureArea();
    const QRect logical = area.toAlignedRect();
    const QRect device(qRound((area.left() - logical.left()) * ratio),
                       qRound((area.top() - logical.top()) * ratio), qRound(area.width() * ratio),
                       qRound(area.height() * ratio));
    return view_->grab(logical).toImage().copy(device).convertToFormat(QImage::Format_RGB32);
}

void Player::toggleFullScreen() {
    setWindowState(windowState() ^ Qt::WindowFullScreen);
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
    const std::optional<std::chrono::milliseconds> wait = frameTimerWait(state_, clock_());
    if (!wait || !isSeen()) {
        timer_.stop();
        return;
    }
    timer_.start(*wait);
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

void Player::showComparison(const FrameMatch& match, const QString& told) {
    comparedCounter_ = match.counter;
    marked_ = match.differing;
    comparison_->setText(told);
    comparison_->setVisible(true);
    const std::chrono::nanoseconds now = clock_();
    ::goTo(state_, match.counter, now);
    if (state_.playing)
        ::togglePlaying(state_, now); // paused there, as the logic pauses
    draw();
    scheduleNextFrame();
}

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
    inspector_->setText(qtText(::pixelExplanation(tables_, palette_, state_.shown,
                                                  framePixel(pointed_), framePixel(pinned_))));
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
    const Palette texture = drawnTexture(palette_, state_.targetColours);
    renderFrameWords(tables_, texture, state_.shown, wordsOf(frame_));
    if (state_.shown == comparedCounter_)
        for (const DifferingPixel& d : marked_)
            frame_.setPixel(
                d.x, d.y,
                qRgb(redOf(DifferenceColour), greenOf(DifferenceColour), blueOf(DifferenceColour)));
    line_->setText(frameLine());
    view_->showFrame();
    if (pointed_ || pinned_)
        explainPixel();
}

void Player::followViewArea() {
    const qreal ratio = devicePixelRatioF();
    if (followArea(state_, static_cast<int>(view_->width() * ratio),
                   static_cast<int>(view_->height() * ratio)))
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
        {Qt::Key_Space, PlayerKey::Space},        {Qt::Key_Left, PlayerKey::Left},
        {Qt::Key_Right, PlayerKey::Right},        {Qt::Key_Home, PlayerKey::Home},
        {Qt::Key_Plus, PlayerKey::Plus},          {Qt::Key_Equal, PlayerKey::Equals},
        {Qt::Key_Minus, PlayerKey::Minus},        {Qt::Key_T, PlayerKey::T},
        {Qt::Key_PageUp, PlayerKey::PageUp},      {Qt::Key_PageDown, PlayerKey::PageDown},
        {Qt::Key_BracketLeft, PlayerKey::Slower}, {Qt::Key_BracketRight, PlayerKey::Faster},
    };
    for (const auto& [qtKey, key] : keys)
        if (event->key() == qtKey) {
            press(key);
            return;
        }
    // Escape leaves the counter field for the player's keys, and closes the player from there.
    if (event->key() == Qt::Key_Escape) {
        if (counterField_->hasFocus())
            setFocus(Qt::ShortcutFocusReason);
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}
