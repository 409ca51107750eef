#pragma once
// The player's frame, zoomed by whole device pixels (Player.h).

#include "frame.h"
#include "player_clock.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// The frame's pixels in the 32-bit picture, a row of FrameWidth words after another.
inline std::span<std::uint32_t, FrameWidth * FrameHeight> wordsOf(QImage& picture) {
    return std::span<std::uint32_t, FrameWidth * FrameHeight>(
        reinterpret_cast<std::uint32_t*>(picture.bits()), FrameWidth * FrameHeight);
}
inline std::span<const std::uint32_t, FrameWidth * FrameHeight> wordsOf(const QImage& picture) {
    return std::span<const std::uint32_t, FrameWidth * FrameHeight>(
        reinterpret_cast<const std::uint32_t*>(picture.constBits()), FrameWidth * FrameHeight);
}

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
