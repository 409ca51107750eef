#pragma once
// Fixtures shared by invmap's tests: scratch directories, credits images, file contents. The
// standard library alone, so that the core's tests run wherever the core builds.

#include "bitmap.h"
#include "bmp_fixture.h"
#include "inversion.h"
#include "platform.h"
#include "texture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A scratch directory that disappears with the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// An injected fault at the platform door for the lifetime of the guard: the (skip + 1)-th call
// of that kind fails with `error` as the system would.
class InjectedFault {
public:
    InjectedFault(platform::Call call, int error, unsigned skip = 0) {
        platform::injectFault(call, error, skip);
    }
    ~InjectedFault() { platform::clearInjectedFault(); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;
};

// The inversion tables, computed once for the whole test binary.
const InversionTables& computedTables();

// A file's bytes, as a string of bytes; throws if it cannot be read.
std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::string_view bytes);
void writeBytes(const std::filesystem::path& file, const Bytes& bytes);
std::string sha256Hex(std::string_view bytes);

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// Sets a variable of this process's environment, or removes it (null).
void setEnvironment(const char* name, const char* value);

// A credits picture whose texel blocks carry an asymmetric texture, each block of one colour:
// all five coded colours plus uncoded ones, no two texels that a transposed or flipped read
// would confuse, on a background of one more colour beyond the top-left 64 x 64 pixels.
Picture asymmetricCredits(int width = 64, int height = 64);
// `picture` with its first `rows` rows drawn `dx` pixels right of their place, white where they
// leave a gap: a drawing off its place, whose texel blocks mix two colours.
Picture movedRight(const Picture& picture, int dx, int rows);
TColor asymmetricTexel(int i, int j);
// The asymmetric credits in target colours alone (every texel that coded 0 made white), the
// sample point of texel `faded` left at alpha 128: its colour a target colour, its alpha dropped.
Picture fadedCredits(int faded);
constexpr Rgb32 CreditsBackground = 0xFF306090;

// The picture as a 24-bit bottom-up bitmap file, and as the reader's image.
std::string bitmapBytes(const Picture& picture);
Bitmap bitmapOf(const Picture& picture);

// The texture palette sampled from the picture: its colour at every eighth pixel, or the
// outside colour beyond it.
Palette paletteOf(const Picture& picture);

} // namespace testing_support
