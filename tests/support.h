#pragma once
// Fixtures shared by invmap's tests: scratch directories, credits images, file contents.

#include "bitmap.h"
#include "bmp_fixture.h"
#include "inversion.h"
#include "texture.h"

#include <QByteArray>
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
void writeBytes(const std::filesystem::path& file, const Bytes& bytes);
std::string sha256Hex(const QByteArray& bytes);

// A credits picture whose sample points carry an asymmetric texture: all five coded colours
// plus uncoded ones, no two texels that a transposed or flipped read would confuse, on a
// background of one more colour.
Picture asymmetricCredits(int width = 64, int height = 64);
TColor asymmetricTexel(int i, int j);
constexpr Rgb32 CreditsBackground = 0xFF306090;

// The picture as a 24-bit bottom-up bitmap file, and as the reader's image.
QByteArray bitmapBytes(const Picture& picture);
Bitmap bitmapOf(const Picture& picture);

// The texture palette sampled from the picture: its colour at every eighth pixel, or the
// outside colour beyond it.
Palette paletteOf(const Picture& picture);

} // namespace testing_support
