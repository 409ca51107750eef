#pragma once
// Where a window goes on the screen.

#include <QPoint>
#include <QRect>

// Its designed place when its outer rectangle fits `available`, otherwise moved just enough to
// fit, or to the area's top-left corner where it is larger.
QPoint fittedPosition(const QRect& designed, const QRect& available);

// The available area of the screen at the designed place, or of the primary screen; the
// designed rectangle itself where there is no screen.
QRect availableAreaFor(const QRect& designed);

// fittedPosition within the area availableAreaFor gives.
QPoint placeOnScreen(const QRect& designed);
