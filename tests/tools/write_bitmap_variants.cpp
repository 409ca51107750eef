// Writes every bitmap variant the tests know into a folder, one file each: those the reader
// takes (NN-read-*.bmp) and those it refuses (NN-refused-*.bmp). CI runs invmap-tables over them
// under valgrind and seeds the fuzzer with them.
// usage: write_bitmap_variants FOLDER
#include "support.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

std::string fileName(int number, const char* kind, const char* name) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", number);
    std::string file = prefix;
    file.append(kind).append("-");
    for (const char* c = name; *c; ++c)
        file += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return file + ".bmp";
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
    return 0;
}
