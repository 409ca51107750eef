#pragma once
// A picture area: draws its picture at its own size from the top-left corner, clipped, over
// the window's background, and keeps only the part it can show. A new picture repaints only
// what it or the old one covered.

#include <QPixmap>
#include <QWidget>

class QImage;

class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent) : QWidget(parent) {}
    void setPicture(const QImage& picture);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_; // converted once, when set
};
