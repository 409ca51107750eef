/*
 * Tells the user's folders from the program's, finds the installed sample and copies it. The
 * folder questions share normalised() and within(), which work on path components and follow no
 * links; copySample() compares file identities instead, so another name for the same file is
 * recognised. The copy is streamed into a PendingFile and finished by complete().
 */
#include "sample_copy.h"

#include "pending_file.h"
#include "platform.h"
#include "startup.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() { platform::closeFile(fd); }
};

bool isRegularFile(const std::filesystem::path& path) {
    int error = 0;
    return platform::kindOf(path, error) == platform::FileKind::Regular;
}

// An absolute path without `.`, `..` or a trailing separator; empty where it has none.
std::filesystem::path normalised(const std::filesystem::path& path) {
    std::error_code unknown;
    std::filesystem::path absolute = std::filesystem::absolute(path, unknown).lexically_normal();
    // A trailing separator leaves an empty last component: "/home/me/" becomes "/home/me". The
    // root "/" has no relative part and stays.
    if (!absolute.has_filename() && absolute.has_relative_path())
        absolute = absolute.parent_path();
    return absolute;
}

// Whether `path` is `folder` or lies in it, component by component.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // The folder matches when all its components are used up: "/home/me2" differs from "/home/me"
    // in the last one and lies outside. An empty folder would hold every path, so callers rule out
    // an empty home first.
    const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

} // namespace

bool isUsersFolder(const std::filesystem::path& folder, const std::filesystem::path& home,
                   const std::filesystem::path& sample) {
    if (folder.empty() || home.empty())
        return false;
    const std::filesystem::path at = normalised(folder);
    return within(at, normalised(home)) &&
           (sample.empty() || at != normalised(sample).parent_path());
}

std::filesystem::path sampleKeptFromTables(const std::filesystem::path& sample,
                                           const std::filesystem::path& programFolder,
                                           const std::filesystem::path& home) {
    if (sample.empty() || programFolder.empty() || home.empty())
        return sample;
    const std::filesystem::path folder = normalised(programFolder);
    // Both conditions count: a sample beside the program but outside home, say in /opt, is still
    // kept from tables.
    const bool unpacked =
        normalised(sample).parent_path() == folder && within(folder, normalised(home));
    return unpacked ? std::filesystem::path() : sample;
}

std::filesystem::path sampleFolderOffered(const std::filesystem::path& working,
                                          const std::filesystem::path& home,
                                          const std::filesystem::path& documents,
                                          const std::filesystem::path& sample) {
    if (isUsersFolder(working, home, sample))
        return working;
    return documents.empty() ? home : documents;
}

std::filesystem::path installedSampleIn(const std::vector<std::filesystem::path>& dataFolders,
                                        const std::filesystem::path& programFolder) {
    const std::filesystem::path name = std::filesystem::path("invmap") / CreditsFileName;
    for (const std::filesystem::path& folder : dataFolders)
        if (isRegularFile(folder / name))
            return folder / name;
    const std::filesystem::path beside = (programFolder / ".." / "share" / name).lexically_normal();
    return isRegularFile(beside) ? beside : std::filesystem::path();
}

std::filesystem::path sampleCopyIn(const std::filesystem::path& folder) {
    return folder / CreditsFileName;
}

void copySample(const std::filesystem::path& sample, const std::filesystem::path& copy) {
    // Asked before the PendingFile is made, so that no output is begun over the file to be read.
    if (platform::leadsTo(copy, platform::identityOf(sample)))
        return;
    const Descriptor from{platform::openForReading(sample)};
    std::uint64_t size = 0;
    // Asked of the open descriptor, so the kind is that of the very file read below.
    if (platform::kindOf(from.fd, size, sample) != platform::FileKind::Regular)
        throw FileError(sample, "Not a regular file");
    PendingFile to(copy);
    std::array<std::uint8_t, 1 << 16> piece{};
    // A read of 0 bytes ends the loop, and short reads do no harm, as `at` grows by what came:
    // 150000 bytes may arrive as 65536, 65536, 18928, 0.
    for (std::uint64_t at = 0;;) {
        const std::size_t got = platform::readAt(from.fd, at, piece.data(), piece.size(), sample);
        if (got == 0)
            break;
        to.sink().put({piece.data(), got});
        at += got;
    }
    to.complete();
}
