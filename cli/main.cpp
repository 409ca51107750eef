// invmap-tables: invmap's start-up table steps without a window, for build scripts and
// machines without a display. Reads "credits3.bmp" and writes "map", "mapodd" and "tex" into
// the working directory; exit status 0 on success, 1 on failure.

#include "startup.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

constexpr const char* Usage =
    "usage: invmap-tables [--help | --version]\n"
    "Reads credits3.bmp from the working directory and writes the effect's tables there:\n"
    "map (144 x 224 bytes), mapodd (144 x 112 bytes) and tex (128 x 256 bytes).\n";

int writeTables() {
    auto state = std::make_unique<TableState>();
    try {
        state->credits = loadCreditsImage(CreditsFileName);
        buildTables(*state);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "invmap-tables: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 1)
        return writeTables();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("invmap-tables %s\n", INVMAP_VERSION);
        return 0;
    }
    std::fputs(Usage, stderr);
    return 1;
}
