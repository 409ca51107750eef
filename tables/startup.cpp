#include "startup.h"

#include "bytesink.h"
#include "mapfiles.h"

#include <cerrno>
#include <sys/stat.h>

void buildTables(TableState& state, const std::filesystem::path& dir) {
    sampleTexturePalette(state.credits, state.palette);
    computeInversionTables(state.inversion);
    writeMapFile(state.inversion, dir / MapFileName);
    writeOddMapFile(state.inversion, dir / OddMapFileName);
    // Codes only after both map files: a failed map write leaves them zero.
    deriveColourCodes(state.palette, state.codes);
    writePixelPairFile(state.codes, dir / PixelPairFileName);
}

namespace {

bool isFolder(const std::filesystem::path& path, int& error) {
    struct stat info {};
    error = ::stat(path.c_str(), &info) == 0 ? (S_ISDIR(info.st_mode) ? 0 : ENOTDIR) : errno;
    return error == 0;
}

} // namespace

std::filesystem::path tablesFolder(const std::filesystem::path& argument) {
    int error = 0;
    if (isFolder(argument, error))
        return argument;
    if (argument.filename() == CreditsFileName) { // missing or not: its folder is searched
        std::filesystem::path folder =
            argument.has_parent_path() ? argument.parent_path() : std::filesystem::path(".");
        if (!isFolder(folder, error))
            throw FileError::fromErrno(folder, error);
        return folder;
    }
    if (error == ENOTDIR)
        throw FileError(argument, std::string("Not a folder or a ") + CreditsFileName);
    throw FileError::fromErrno(argument, error);
}
