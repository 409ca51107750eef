#include "TImage.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

void TImage::setPicture(const QImage& picture) {
    const QRect before = picture_.rect();
    picture_ = QPixmap::fromImage(picture);
    update(QRegion(before) + picture_.rect());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this); // Qt clips it to the region being repainted
    painter.drawPixmap(0, 0, picture_);
}
