/*
 * Describes pixel memory that already exists to Qt, choosing the image format that matches its
 * rows; an empty bitmap gives a null image.
 */
#include "Pictures.h"

#include <QList>

QImage creditsPicture(const Bitmap& credits) {
    if (credits.empty())
        return {};
    const bool indexed = credits.layout == Bitmap::Layout::Indexed8;
    // The stride is passed because QImage would otherwise assume rows padded to four bytes.
    QImage picture(static_cast<const uchar*>(credits.bytes.get()), credits.keptWidth(),
                   credits.keptHeight(), static_cast<qsizetype>(credits.stride),
                   indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (indexed) // QRgb is 0xAARRGGBB, the colours' own layout
        picture.setColorTable(QList<QRgb>(credits.colours.begin(), credits.colours.end()));
    return picture;
}

QImage framePicture(const Frame& frame) {
    return QImage(frame.bytes(), FrameWidth, FrameHeight, Frame::BytesPerLine,
                  QImage::Format_RGB888);
}
