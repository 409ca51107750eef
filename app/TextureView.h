#pragma once
// View > Texture: the texture's 8 x 8 texels enlarged, each in its colour with its code, the
// ones that code 0 or whose alpha was dropped marked, and the texture check in full. A window of
// its own, beside Form1; it follows every start-up.

#include "texture.h"

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class TexelGrid;

class TextureView : public QWidget {
    Q_OBJECT

public:
    explicit TextureView(QWidget* parent);

    // The texture read (`read` false: none, the grid empty) and the check's notes.
    void showSamples(const TextureSamples& samples, bool read,
                     const std::vector<std::string>& notes);

    QString checkText() const;  // the notes in full, or that every texel is a target colour
    QString pointsText() const; // each marked point, a line each
    // What a hover over texel `t` (texel order) tells.
    QString texelTip(int t) const;

private:
    TexelGrid* grid_;
    QLabel* check_;
    QLabel* points_;
};
