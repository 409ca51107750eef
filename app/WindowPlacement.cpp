#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

QPoint fittedPosition(const QRect& designed, const QRect& available) {
    const auto fit = [](int at, int size, int low, int extent) {
        return std::max(low, std::min(at, low + extent - size));
    };
    return {fit(designed.x(), designed.width(), available.x(), available.width()),
            fit(designed.y(), designed.height(), available.y(), available.height())};
}

QRect availableAreaFor(const QRect& designed) {
    const QScreen* screen = QGuiApplication::screenAt(designed.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : designed;
}

QPoint placeOnScreen(const QRect& designed) {
    return fittedPosition(designed, availableAreaFor(designed));
}
