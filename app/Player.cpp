#include "Player.h"

#include "QtPaths.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace {

std::chrono::nanoseconds steadyNow() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// The frame's pixels as the view draws them: its 24-bit scanlines are Qt's RGB888 rows, which
// Qt converts to the screen's 32 bits in its vectorised loop.
void copyFrame(const Frame& frame, QImage& picture) {
    const QImage scanlines(frame.bytes(), FrameWidth, FrameHeight, Frame::BytesPerLine,
                           QImage::Format_RGB888);
    picture = scanlines.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The counter and offsets line, drawn from pieces drawn once: each run of text between the
// numbers, and each digit, is drawn into a picture of its own on the line's background the
// first time it shows, and only copied after that; of the line, only the pieces that changed
// from one line to the next are copied again. So a line that changes fifty times a second costs
// no text layout, no glyph drawing and no allocation.
class FrameLine : public QWidget {
public:
    FrameLine(const QString& longest, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent); // its own background: the window's is not drawn
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        longest_ = longest;
        fitLongest();
    }
    QSize sizeHint() const override { return {minimumWidth(), fontMetrics().height()}; }
    void setText(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        layOut(text, next_);
        update(changedArea());
        std::swap(placed_, next_);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRegion& region = event->region();
        int end = 0;
        for (const Placed& placed : placed_) {
            if (region.intersects(placed.area))
                painter.drawImage(placed.area.topLeft(), *placed.piece);
            end = placed.area.right() + 1;
        }
        const QRect tail(end, 0, width() - end, height());
        if (region.intersects(tail))
            painter.fillRect(tail, palette().window());
    }
    void resizeEvent(QResizeEvent*) override { layOut(text_, placed_); }
    // Another font or palette: every piece is drawn again.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::FontChange && event->type() != QEvent::PaletteChange)
            return;
        placed_.clear();
        digits_ = {};
        runs_.clear();
        fitLongest();
        layOut(text_, placed_);
        update();
    }

private:
    struct Placed {
        const QImage* piece; // in digits_ or runs_, which never move one
        QRect area;
    };
    // As wide as the longest line, so that the window never jumps as the line changes.
    void fitLongest() {
        layOut(longest_, next_);
        setMinimumWidth(next_.empty() ? 0 : next_.back().area.right() + 1);
    }
    // The line's pieces where they are drawn: a run up to the next digit, or a digit alone.
    void layOut(const QString& text, std::vector<Placed>& placed) {
        placed.clear();
        const int top = (height() - fontMetrics().height()) / 2;
        int x = 0;
        for (qsizetype at = 0; at < text.size();) {
            qsizetype end = at + 1;
            if (!text[at].isDigit())
                while (end < text.size() && !text[end].isDigit())
                    ++end;
            const QImage& piece = pieceOf(QStringView(text).sliced(at, end - at));
            const QRect area(QPoint(x, top), piece.deviceIndependentSize().toSize());
            placed.push_back({&piece, area});
            x += area.width();
            at = end;
        }
    }
    // Where next_ differs from placed_: all of the line once a piece has moved, else the
    // pieces that changed.
    QRegion changedArea() const {
        if (next_.size() != placed_.size())
            return rect();
        QRegion changed;
        for (std::size_t i = 0; i < next_.size(); ++i) {
            if (next_[i].area != placed_[i].area)
                return rect();
            if (next_[i].piece != placed_[i].piece)
                changed += next_[i].area;
        }
        return changed;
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
    // The piece on the line's background, as wide as its advance, at the screen's pixel ratio.
    QImage drawn(const QString& text) const {
        const QFontMetrics metrics = fontMetrics();
        const qreal ratio = devicePixelRatioF();
        QImage piece(QSize(std::max(metrics.horizontalAdvance(text), 1), metrics.height()) * ratio,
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
    std::vector<Placed> placed_, next_; // the line drawn, and the one about to be
    std::array<std::optional<QImage>, 10> digits_;
    std::deque<std::pair<QString, QImage>> runs_; // a dozen: the runs between numbers
};

// Draws the frame zoomed by whole pixels, centred, over black: the painter scales it by
// nearest neighbour, exactly, and only the border it leaves is filled. It asks for the size of
// the frame at the zoom, drawn or not.
class FrameView : public QWidget {
public:
    FrameView(const QImage& frame, const PlayerState& state, QWidget* parent)
        : QWidget(parent), frame_(frame), state_(state) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return QSize(FrameWidth, FrameHeight) * state_.zoom; }
    QRect pictureArea() const {
        const QSize size = frame_.size() * state_.zoom;
        return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const QRect picture = pictureArea();
        painter.drawImage(picture, frame_);
        const QRegion border = event->region().subtracted(picture);
        for (const QRect& part : border)
            painter.fillRect(part, Qt::black);
    }

private:
    const QImage& frame_;
    const PlayerState& state_;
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
                                         "u20=221    Zoom 8\u00d7    Playing  "),
                          this);
    line_->setObjectName(QStringLiteral("frameLine"));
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

QImage Player::picture() const {
    return view_->grab(view_->pictureArea()).toImage().convertToFormat(QImage::Format_RGB32);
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
    copyFrame(renderFrame(tables_, texture, state_.shown), frame_);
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
