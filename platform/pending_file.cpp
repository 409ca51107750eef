#include "pending_file.h"

#include <string>

PendingFile::PendingFile(const std::filesystem::path& file)
    : file_(file), folder_(file.has_parent_path() ? file.parent_path() : ".") {
    int fd = platform::openUnnamed(folder_, file_);
    if (fd < 0)
        takeTemporaryName([&] { return (fd = platform::createNew(temporary_, file_)) >= 0; });
    sink_.emplace(file_, fd);
}

PendingFile::~PendingFile() {
    if (done_)
        return;
    if (!temporary_.empty())
        platform::removeFile(temporary_);
    if (namedTarget_)
        platform::removeFile(file_);
    platform::keepOnSignal();
}

void PendingFile::complete() {
    sink_->flush();
    if (temporary_.empty())
        nameAtTheEnd();
    sink_->close();
    if (!temporary_.empty())
        platform::replaceFile(temporary_, file_, file_);
    done_ = true;
    platform::keepOnSignal();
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
// name that then replaces it.
void PendingFile::nameAtTheEnd() {
    const int fd = sink_->fd();
    if (platform::nameUnnamed(fd, file_, file_)) {
        namedTarget_ = true;
        return;
    }
    takeTemporaryName([&] { return platform::nameUnnamed(fd, temporary_, file_); });
}
