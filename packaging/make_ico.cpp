// Writes invmap's icon for Windows, packaging/invmap.svg as an .ico file at the sizes Windows
// asks for, which the resource compiler makes the program's icon resource. Built for Windows and
// run by the build under the cross build's emulator, as the sample image is drawn.
// usage: make_ico INPUT.svg OUTPUT.ico
#include "Icon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::runtime_error fileError(const char* name) {
    return std::runtime_error(std::string("\"") + name + "\": " + std::strerror(errno));
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ico INPUT.svg OUTPUT.ico\n");
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        std::ostringstream svg;
        svg << in.rdbuf();
        if (!in)
            throw fileError(argv[1]);
        const std::vector<std::uint8_t> icon = iconFile(svg.str(), IconSizes);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(icon.data()),
                  static_cast<std::streamsize>(icon.size()));
        out.close();
        if (!out)
            throw fileError(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_ico: %s\n", error.what());
        return 1;
    }
    return 0;
}
