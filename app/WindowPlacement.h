#pragma once
// Where a window goes on the screen, as Qt measures it.

#include "layout.h"

#include <QPoint>
#include <QRect>

constexpr QRect qtRect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The window logic's fittedPosition, in Qt's rectangles.
QPoint fittedPosition(const QRect& designed, const QRect& available);

// The available area of the screen at the designed place, or of the primary screen; the
// designed rectangle itself where there is no screen.
QRect availableAreaFor(const QRect& designed);
