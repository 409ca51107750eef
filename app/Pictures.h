#pragma once
// Views that the window's picture areas show without copying the pixels: valid while what they
// view lives.

#include "bitmap.h"
#include "frame.h"

#include <QImage>

QImage creditsPicture(const Bitmap& credits);
QImage framePicture(const Frame& frame);
