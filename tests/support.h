#pragma once
// Fixtures shared by invmap's tests: scratch directories, bitmap bytes and file contents.

#include "inversion.h"
#include "texture.h"

#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// A scratch directory that disappears with the test.
struct ScratchDir {
    QTemporaryDir dir;
    std::filesystem::path path() const { return dir.path().toStdString(); }
    std::filesystem::path operator/(const char* name) const { return path() / name; }
};

// The inversion tables, computed once for the whole test binary.
const InversionTables& computedTables();

QByteArray readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const QByteArray& bytes);
std::string sha256Hex(const QByteArray& bytes);

// 64 x 64 credits image whose sample points carry an asymmetric texture: all five coded
// colours plus uncoded ones, no two texels that a transposed or flipped read would confuse.
QImage asymmetricCredits(int width = 64, int height = 64);
TColor asymmetricTexel(int i, int j);

// The bytes of a Windows bitmap of `image`, as Qt writes one (24 bits, bottom-up).
QByteArray bitmapBytes(const QImage& image, const char* format = "BMP");
// A hand-made 24-bit bitmap: `topDown` stores the first row first (negative height).
QByteArray bitmap24(const QImage& image, bool topDown);

} // namespace testing_support
