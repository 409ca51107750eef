// Renders invmap's icon, packaging/invmap.svg, as a PNG of the given size. The window carries
// these in the program, so that showing its icon needs no SVG support at start-up.
// usage: make_icon INPUT.svg OUTPUT.png SIZE
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (argc != 4 || std::atoi(argv[3]) < 1) {
        std::fprintf(stderr, "usage: make_icon INPUT.svg OUTPUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    reader.setScaledSize(QSize(size, size));
    const QImage icon = reader.read();
    if (icon.isNull()) {
        std::fprintf(stderr, "\"%s\": %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "\"%s\": cannot write the icon\n", argv[2]);
        return 1;
    }
    return 0;
}
