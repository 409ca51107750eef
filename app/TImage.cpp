#include "TImage.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

void TImage::setPicture(const QImage& picture) {
    const QRect before = picture_.rect();
    // Only what the area can show is kept: a credits image of 8192 x 8192 costs no more than
    // the area's own pixels.
    const QRect shown = picture.rect().intersected(rect());
    picture_ = QPixmap::fromImage(shown == picture.rect() ? picture : picture.copy(shown));
    update(QRegion(before) + picture_.rect());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter painter(this); // Qt clips it to the region being repainted
    painter.drawPixmap(0, 0, picture_);
}
