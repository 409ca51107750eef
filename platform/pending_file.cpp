#include "pending_file.h"

#include <cerrno>
#include <string>

PendingFile::PendingFile(const std::filesystem::path& file, OlderFile older)
    : file_(file), target_(platform::followLinks(file, file)),
      folder_(target_.has_parent_path() ? target_.parent_path() : "."), older_(older) {
    refuseWhatIsNoRegularFile();
    int fd = platform::openUnnamed(folder_, file_);
    if (fd < 0) {
        takeTemporaryName([&] { return (fd = platform::createNew(temporary_, file_)) >= 0; });
        createdTemporary_ = true;
    }
    sink_.emplace(file_, fd);
}

PendingFile::~PendingFile() {
    if (done_)
        return;
    if (!temporary_.empty())
        platform::removeFile(temporary_);
    if (namedTarget_)
        platform::removeFile(target_);
    platform::keepOnSignal();
}

void PendingFile::complete() {
    sink_->flush();
    if (temporary_.empty())
        nameAtTheEnd();
    if (createdTemporary_)
        platform::keepWhenClosed(sink_->fd(), file_);
    sink_->close();
    if (!temporary_.empty()) {
        if (older_ == OlderFile::Replaced)
            platform::replaceFile(temporary_, target_, file_);
        else if (!platform::renameIfFree(temporary_, target_, file_))
            refuseTakenName();
    }
    done_ = true;
    platform::keepOnSignal();
}

// Only a regular file, or nothing, is replaced: a folder, a FIFO or a device keeps its name.
void PendingFile::refuseWhatIsNoRegularFile() const {
    int error = 0;
    switch (platform::kindOf(target_, error)) {
    case platform::FileKind::Regular:
        if (older_ == OlderFile::Kept)
            refuseTakenName();
        return;
    case platform::FileKind::Folder:
        throw FileError::fromErrno(file_, EISDIR);
    case platform::FileKind::Other:
        throw FileError(file_, "Not a regular file");
    case platform::FileKind::None:
        if (error != ENOENT)
            throw FileError::fromErrno(file_, error);
    }
}

void PendingFile::refuseTakenName() const {
    throw FileError::fromErrno(file_, EEXIST);
}

// A name of its own length, whatever the target's: every name the folder can hold works.
std::filesystem::path PendingFile::temporaryName(int serial) const {
    return folder_ / (".invmap-" + std::to_string(platform::processId()) + '-' +
                      std::to_string(serial) + ".part");
}

// The first free serial: `tryName` takes temporary_ if nobody holds it yet, and says so.
template <typename TryName> void PendingFile::takeTemporaryName(TryName tryName) {
    for (int serial = 0;; ++serial) {
        temporary_ = temporaryName(serial);
        platform::removeOnSignal(temporary_);
        if (tryName())
            return;
    }
}

// The unnamed file takes the target's name, or, where an older file holds it, a temporary
// name that then replaces it, if it may.
void PendingFile::nameAtTheEnd() {
    const int fd = sink_->fd();
    if (platform::nameUnnamed(fd, target_, file_)) {
        namedTarget_ = true;
        return;
    }
    if (older_ == OlderFile::Kept)
        refuseTakenName();
    takeTemporaryName([&] { return platform::nameUnnamed(fd, temporary_, file_); });
}
