// Draws invmap's sample credits image: 448 x 320, the size of the window's credits area.
//
// The top-left 64 x 64 pixels hold the 8 x 8 texture, one 8 x 8 block per sample point. The
// texture uses all five colours the target codes plus two it does not, laid out without any
// symmetry, so a swapped row and column, a flipped axis or a wrong channel order in the
// effect shows at once. The rest is decoration.

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>

namespace {

constexpr int Width = 448;
constexpr int Height = 320;
constexpr int Cell = 8;

// Displayed colours as 0xRRGGBB.
constexpr QRgb Black = 0x000000, Crimson = 0xAA0055, Rose = 0xAA5555, Pink = 0xFFAAAA,
               White = 0xFFFFFF, Green = 0x22AA44, Navy = 0x102060;
constexpr std::array<QRgb, 7> Inks{Black, Crimson, Rose, Pink, White, Green, Navy};

// Bands along the rows, so the inversion draws rings, with accents that break every symmetry:
// no two rows alike, none the mirror of another.
constexpr std::array<const char*, 8> TextureRows{
    "KKKKKKKK", "RRRRRRRR", "PPPGPPPP", "LLLLLLLL", "WWWWWWNN", "LLLLWLLL", "GPPPPPPP", "RRRRRRRK",
};

QRgb texel(int i, int j) {
    switch (TextureRows[i][j]) {
    case 'K':
        return Black;
    case 'R':
        return Crimson;
    case 'P':
        return Rose;
    case 'L':
        return Pink;
    case 'W':
        return White;
    case 'G':
        return Green;
    default:
        return Navy;
    }
}

void drawTexture(QPainter& painter) {
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            painter.fillRect(j * Cell, i * Cell, Cell, Cell, QColor(texel(i, j)));
}

void drawDecoration(QPainter& painter) {
    painter.fillRect(0, 0, Width, Height, QColor(Navy));
    for (int k = 0; k < 6; ++k) {
        painter.setBrush(QColor(Inks[(k + 1) % 5]));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(300, 170), 130 - 20 * k, 120 - 18 * k);
    }
    for (int k = 0; k < 5; ++k)
        painter.fillRect(16, 96 + 36 * k, 120 - 14 * k, 20, QColor(Inks[k]));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_credits OUTPUT.bmp\n");
        return 2;
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    QPainter painter(&image);
    drawDecoration(painter);
    drawTexture(painter);
    painter.end();
    // Seven colours: stored with a colour table, as art for the target usually is.
    const QImage indexed =
        image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (!indexed.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "\"%s\": cannot write the sample image\n", argv[1]);
        return 1;
    }
    return 0;
}
