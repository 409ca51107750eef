#include "startup.h"

#include "mapfiles.h"
#include "platform.h"

#include <cerrno>
#include <system_error>

std::filesystem::path absoluteFolder(const std::filesystem::path& dir) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::absolute(dir.empty() ? "." : dir, error).lexically_normal();
    if (error)
        return {};
    return folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path();
}

Bitmap loadCreditsImage(const std::filesystem::path& dir) {
    try {
        return readBitmap(dir / CreditsFileName);
    } catch (const FileError& error) {
        const std::filesystem::path folder = absoluteFolder(dir);
        throw FileError(CreditsFileName,
                        error.reason() + " (in " +
                            (folder.empty() ? "the working directory" : folder.string()) + ")");
    }
}

void clearTables(TableState& state) {
    state.credits = Bitmap{};
    state.palette = {};
    state.codes = {};
    for (InversionTable* table : {&state.inversion.v, &state.inversion.u})
        for (auto& row : *table)
            row.fill(0);
}

void refuseCreditsImage(const std::filesystem::path& file, const std::filesystem::path& dir) {
    if (platform::leadsTo(file, platform::identityOf(dir / CreditsFileName)))
        throw FileError(file, "Is the credits image itself");
}

void buildTables(TableState& state, const std::filesystem::path& dir) {
    sampleTexturePalette(state.credits, state.palette);
    computeInversionTables(state.inversion);
    refuseCreditsImage(dir / MapFileName, dir);
    writeMapFile(state.inversion, dir / MapFileName);
    refuseCreditsImage(dir / OddMapFileName, dir);
    writeOddMapFile(state.inversion, dir / OddMapFileName);
    // Codes only after both map files: a failed map write leaves them zero.
    deriveColourCodes(state.palette, state.codes);
    refuseCreditsImage(dir / PixelPairFileName, dir);
    writePixelPairFile(state.codes, dir / PixelPairFileName);
}

namespace {

// 0 for a folder, otherwise why not: the system's error, or ENOTDIR for anything else there.
int notFolder(const std::filesystem::path& path) {
    int error = 0;
    const platform::FileKind kind = platform::kindOf(path, error);
    return kind == platform::FileKind::Folder ? 0 : (error != 0 ? error : ENOTDIR);
}

} // namespace

std::filesystem::path tablesFolder(const std::filesystem::path& argument) {
    const int error = notFolder(argument);
    if (error == 0)
        return argument;
    if (argument.filename() == CreditsFileName) { // missing or not: its folder is searched
        std::filesystem::path folder =
            argument.has_parent_path() ? argument.parent_path() : std::filesystem::path(".");
        if (const int folderError = notFolder(folder); folderError != 0)
            throw FileError::fromErrno(folder, folderError);
        return folder;
    }
    if (error == ENOTDIR)
        throw FileError(argument, std::string("Not a folder or a ") + CreditsFileName);
    throw FileError::fromErrno(argument, error);
}
