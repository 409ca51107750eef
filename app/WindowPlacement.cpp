/*
 * Passes Qt rectangles to the layout code's own fitting and finds the screen area to fit into.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

QPoint fittedPosition(const QRect& designed, const QRect& available) {
    const Point at =
        fittedPosition(Rect{designed.x(), designed.y(), designed.width(), designed.height()},
                       Rect{available.x(), available.y(), available.width(), available.height()});
    return {at.x, at.y};
}

QRect availableAreaFor(const QRect& designed) {
    // Only the top-left corner picks the screen; screenAt gives null when that point is off every
    // screen.
    const QScreen* screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : designed;
}
