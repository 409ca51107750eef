/*
 * Supplies what the tests share: file access that throws on failure, inversion tables computed
 * once, and a synthetic credits image with its encodings as bitmap bytes. asymmetricTexel defines
 * the pattern, asymmetricCredits spreads it over an image, and bitmapBytes or bitmap24 turns an
 * image into a file's contents.
 */
#include "support.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <array>
#include <memory>
#include <stdexcept>

namespace testing_support {

const InversionTables& computedTables() {
    // Computed on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const auto computed = [] {
        auto tables = std::make_unique<InversionTables>();
        computeInversionTables(*tables);
        return tables;
    }();
    return *computed;
}

QByteArray readBytes(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    // An unreadable file throws, so it cannot be mistaken for an empty one.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.string());
    return f.readAll();
}

void writeBytes(const std::filesystem::path& file, const QByteArray& bytes) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.string());
}

std::string sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

TColor asymmetricTexel(int i, int j) {
    static constexpr std::array<TColor, 7> Inks{0x000000, 0x5500AA, 0x5555AA, 0xAAAAFF,
                                                0xFFFFFF, 0x44AA22, 0x602010};
    // For i = 2, j = 0 the index is (4 + 0 + 4) % 7 = 1, for i = 0, j = 2 it is 6, so swapping the
    // two shows. The pattern repeats every seven steps in both directions.
    return Inks[(2 * i + 3 * j + i * i) % Inks.size()];
}

QImage asymmetricCredits(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x60, 0x90));
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            const TColor c = asymmetricTexel(i, j);
            // Row i goes down and column j across. In a 64 x 64 image, texels with i or j of 8 and
            // more fall outside and are skipped.
            if (image.valid(8 * j, 8 * i))
                image.setPixel(8 * j, 8 * i, qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return image;
}

QByteArray bitmapBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

namespace {
// Low byte first, as bitmap files require: 0x1234 becomes 34 12.
void put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>(v >> 8));
}
void put32(QByteArray& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}
} // namespace

QByteArray bitmap24(const QImage& image, bool topDown) {
    const int w = image.width(), h = image.height();
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out;
    out.append("BM");
    put32(out, static_cast<std::uint32_t>(54 + stride * h));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(w));
    // A negative height marks rows stored from the top down.
    put32(out, static_cast<std::uint32_t>(topDown ? -h : h));
    put16(out, 1);
    put16(out, 24);
    // The six remaining header fields, compression first; zero there means uncompressed.
    for (int k = 0; k < 6; ++k)
        put32(out, 0);
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            // Pixels are stored blue, green, red.
            line[3 * x] = static_cast<char>(qBlue(p));
            line[3 * x + 1] = static_cast<char>(qGreen(p));
            line[3 * x + 2] = static_cast<char>(qRed(p));
        }
        out.append(line);
    }
    return out;
}

} // namespace testing_support
