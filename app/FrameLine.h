#pragma once
// The player's counter and offsets line, drawn in pieces (Player.h).

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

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
