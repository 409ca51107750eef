/*
 * Looks for the installed sample image and copies it to a path in another folder. The bytes go
 * from a read descriptor through a PendingFile, in pieces of at most 64 KiB. An exception on the
 * way leaves before complete(), the last step, is reached.
 */
#include "sample_copy.h"

#include "pending_file.h"
#include "platform.h"
#include "startup.h"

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

} // namespace

std::filesystem::path installedSampleIn(const std::vector<std::filesystem::path>& dataFolders,
                                        const std::filesystem::path& programFolder) {
    const std::filesystem::path name = std::filesystem::path("invmap") / CreditsFileName;
    for (const std::filesystem::path& folder : dataFolders)
        if (isRegularFile(folder / name))
            return folder / name;
    // Normalised as text, without asking the disk: /opt/x/bin gives
    // /opt/x/share/invmap/credits3.bmp.
    const std::filesystem::path beside = (programFolder / ".." / "share" / name).lexically_normal();
    return isRegularFile(beside) ? beside : std::filesystem::path();
}

std::filesystem::path sampleCopyIn(const std::filesystem::path& folder) {
    return folder / CreditsFileName;
}

void copySample(const std::filesystem::path& sample, const std::filesystem::path& copy) {
    if (platform::leadsTo(copy, platform::identityOf(sample)))
        return;
    const Descriptor from{platform::openForReading(sample)};
    std::uint64_t size = 0;
    // Asked of the open descriptor, not the path, so that the file checked is the one read below.
    if (platform::kindOf(from.fd, size, sample) != platform::FileKind::Regular)
        throw FileError(sample, "Not a regular file");
    PendingFile to(copy);
    std::array<std::uint8_t, 1 << 16> piece{};
    // `at` advances by what was really read, so a short read loses nothing; only a read of zero
    // bytes ends the loop.
    for (std::uint64_t at = 0;;) {
        const std::size_t got = platform::readAt(from.fd, at, piece.data(), piece.size(), sample);
        if (got == 0)
            break;
        to.sink().put({piece.data(), got});
        at += got;
    }
    to.complete();
}
