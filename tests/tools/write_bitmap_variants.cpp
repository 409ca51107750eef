// Writes every credits image variant the tests know into a folder, one file each: the bitmaps
// the reader takes (NN-read-*.bmp) and those it refuses (NN-refused-*.bmp), then the PNGs of
// every kind and the hostile ones (NN-read-*.png, NN-refused-*.png). CI runs invmap-tables over
// them under valgrind and seeds the fuzzer with them; the cross builds compare the bitmaps.
// usage: write_bitmap_variants FOLDER
#include "png_fixture.h"
#include "support.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

std::string fileName(int number, const char* kind, const char* name, const char* ending = ".bmp") {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    std::string file = prefix;
    file.append(kind).append("-");
    for (const char* c = name; *c; ++c)
        file += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return file + ending;
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace testing_support;
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_bitmap_variants FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    int number = 0;
    const Picture picture = asymmetricCredits(61, 59);
    for (const BmpVariant& v : readableVariants(picture))
        writeBytes(folder / fileName(++number, "read", v.name), v.file(picture));
    for (const RefusedBitmap& r : refusedBitmaps())
        writeBytes(folder / fileName(++number, "refused", r.name), r.bytes);
    const struct {
        const char* name;
        png_uint_32 format;
    } kinds[] = {
        {"palette", PNG_FORMAT_RGB_COLORMAP},
        {"grey", PNG_FORMAT_GRAY},
        {"grey and alpha", PNG_FORMAT_GA},
        {"RGB", PNG_FORMAT_RGB},
        {"RGBA", PNG_FORMAT_RGBA},
        {"16-bit grey", PNG_FORMAT_LINEAR_Y},
        {"16-bit RGB", PNG_FORMAT_LINEAR_RGB},
    };
    for (const auto& k : kinds)
        writeBytes(folder / fileName(++number, "read", k.name, ".png"), pngOf(picture, k.format));
    for (const HostilePng& png : hostilePngs())
        writeBytes(
            folder / fileName(++number, png.refusal.empty() ? "read" : "refused", png.name, ".png"),
            png.bytes);
    return 0;
}
