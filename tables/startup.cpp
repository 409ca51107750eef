/*
 * Settles which credits image and folder are meant, loads the image, and turns it into the table
 * files. Callers share one TableState: loading gives the bitmap for its credits, computeTables
 * fills the palette and inversion tables from there, and writeTables saves them. The colour codes
 * come from the palette, so computeTables has to run before writeTables, as buildTables does.
 */
#include "startup.h"

#include "mapfiles.h"
#include "platform.h"

#include <cerrno>
#include <new>
#include <system_error>

std::filesystem::path absoluteFolder(const std::filesystem::path& dir) {
    std::error_code error;
    // lexically_normal works on the text alone: symbolic links are not followed and the folder
    // need not exist.
    const std::filesystem::path folder =
        std::filesystem::absolute(dir.empty() ? "." : dir, error).lexically_normal();
    if (error)
        return {};
    // Normalising keeps a trailing separator, seen as a missing filename: "/home/user/" becomes
    // "/home/user" through parent_path. A root such as "/" has no filename either, but no relative
    // path, so it is returned whole.
    return folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path();
}

namespace {

// `error` about the credits image, with the folder searched after its reason.
[[noreturn]] void throwInFolder(const std::filesystem::path& image, const FileError& error) {
    // A bare file name has an empty parent path, which absoluteFolder takes as the working
    // directory.
    const std::filesystem::path folder = absoluteFolder(image.parent_path());
    throw FileError(image.filename(),
                    error.reason() + " (in " +
                        (folder.empty() ? "the working directory" : folder.string()) + ")");
}

} // namespace

Bitmap loadCreditsFile(const std::filesystem::path& image) {
    try {
        return readBitmap(image);
    } catch (const FileError& error) {
        throwInFolder(image, error);
    } catch (const std::bad_alloc&) { // an image larger than the memory left
        // Running out of memory becomes a FileError too, so callers have one type to catch for
        // both.
        throwInFolder(image, FileError::fromErrno(image, ENOMEM));
    }
}

Bitmap loadCreditsImage(const std::filesystem::path& dir) {
    return loadCreditsFile(dir / CreditsFileName);
}

void clearTables(TableState& state) {
    state.credits = Bitmap{};
    state.palette = {};
    state.codes = {};
    for (InversionTable* table : {&state.inversion.v, &state.inversion.u})
        for (auto& row : *table)
            row.fill(0);
}

namespace {

void refuseCreditsFile(const std::filesystem::path& file, const platform::FileIdentity& credits) {
    if (platform::leadsTo(file, credits))
        throw FileError(file, "Is the credits image itself");
}

} // namespace

void refuseCreditsImage(const std::filesystem::path& file, const std::filesystem::path& image) {
    refuseCreditsFile(file, platform::identityOf(image));
}

void computeTables(TableState& state) {
    sampleTexturePalette(state.credits, state.palette);
    computeInversionTables(state.inversion);
}

void writeTables(TableState& state, const std::filesystem::path& dir,
                 const std::filesystem::path& image) {
    // Taken once, before the first write, and compared with each table file in turn.
    const platform::FileIdentity credits =
        platform::identityOf(image.empty() ? dir / CreditsFileName : image);
    refuseCreditsFile(dir / MapFileName, credits);
    writeMapFile(state.inversion, dir / MapFileName);
    // Each check comes just before its own write, so a refusal here leaves "map" already written
    // and the codes not yet derived.
    refuseCreditsFile(dir / OddMapFileName, credits);
    writeOddMapFile(state.inversion, dir / OddMapFileName);
    // Codes only after both map files: a failed map write leaves them zero.
    deriveColourCodes(state.palette, state.codes);
    refuseCreditsFile(dir / PixelPairFileName, credits);
    writePixelPairFile(state.codes, dir / PixelPairFileName);
}

void buildTables(TableState& state, const std::filesystem::path& dir,
                 const std::filesystem::path& image) {
    computeTables(state);
    writeTables(state, dir, image);
}

namespace {

// 0 for a folder, otherwise why not: the system's error, or ENOTDIR for anything else there.
int notFolder(const std::filesystem::path& path) {
    int error = 0;
    const platform::FileKind kind = platform::kindOf(path, error);
    // Something that is there but is not a folder may carry no system error, so ENOTDIR stands in;
    // 0 would read as success.
    return kind == platform::FileKind::Folder ? 0 : (error != 0 ? error : ENOTDIR);
}

} // namespace

CreditsPlace creditsPlace(const std::filesystem::path& argument, bool imageMayCome) {
    int error = 0;
    const platform::FileKind kind = platform::kindOf(argument, error);
    if (kind == platform::FileKind::Folder)
        return {argument, argument / CreditsFileName};
    // Only ENOENT counts as still to come; another error, such as denied access, is thrown below
    // even with imageMayCome. A path ending in a separator has no filename and is refused, since
    // it cannot name an image.
    const bool toCome = error == ENOENT && argument.has_filename() &&
                        (imageMayCome || argument.filename() == CreditsFileName);
    if (kind == platform::FileKind::None && !toCome)
        throw FileError::fromErrno(argument, error);
    // The image itself, there or a credits3.bmp to come: the tables go beside it.
    const std::filesystem::path folder =
        argument.has_parent_path() ? argument.parent_path() : std::filesystem::path(".");
    // The folder must exist even when the image does not yet: for "new/credits3.bmp" without a
    // folder "new", the error names "new".
    if (const int folderError = notFolder(folder); folderError != 0)
        throw FileError::fromErrno(folder, folderError);
    return {folder, argument};
}
