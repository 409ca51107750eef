#include "reload_rule.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

FileStamp stampOf(const std::filesystem::path& file) {
    FileStamp stamp;
    stamp.identity = platform::identityOf(file);
    std::error_code error;
    stamp.size = std::filesystem::file_size(file, error);
    stamp.written = platform::writeTimeOf(file);
    return stamp;
}

void ReloadRule::watch(const std::filesystem::path& image) {
    image_ = image;
    quietEnds_.reset();
    takeAsRead();
}

void ReloadRule::takeAsRead() {
    read_ = seen_ = stampOf(image_);
}

// Each change of the image starts the quiet time again, so a save in many writes is taken once,
// at its end.
bool ReloadRule::changed(Time now) {
    if (!enabled_)
        return false;
    const FileStamp stamp = stampOf(image_);
    if (stamp == seen_)
        return false;
    seen_ = stamp;
    // Changes at 1000 ms and 1200 ms move the end from 1300 ms to 1500 ms.
    quietEnds_ = now + QuietTime;
    return true;
}

bool ReloadRule::settled(Time now) {
    if (quietEnds_ && now < *quietEnds_)
        return false;
    quietEnds_.reset();
    const bool due = enabled_ && differsFromRead();
    if (due && heldByAnother(now))
        return false;
    waitNote_.clear();
    return due;
}

bool ReloadRule::setEnabled(bool enabled) {
    enabled_ = enabled;
    quietEnds_.reset();
    waitNote_.clear();
    return enabled && differsFromRead();
}

namespace {

// The reasons an opening fails for a while only: a file another program holds (on Windows a
// sharing violation), a permission changed during a save, descriptors used up for a moment. A
// file that is not there is a change of its own; any other reason is the read's to tell.
bool passes(int error) {
    switch (error) {
    case EBUSY:
    case EACCES:
    case EPERM:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
    case EINTR:
    case EMFILE:
    case ENFILE:
        return true;
    default:
        return false;
    }
}

} // namespace

// Tried as the reading will open it; while it cannot be, the rule waits and says why.
bool ReloadRule::heldByAnother(Time now) {
    try {
        platform::closeFile(platform::openForReading(image_));
        return false;
    } catch (const FileError& error) {
        if (!passes(error.error()))
            return false;
        waitNote_ = std::string("Waiting to read the saved image: ") +
                    FileError(image_.filename(), error.reason()).what();
        quietEnds_ = now + RetryTime;
        return true;
    }
}

bool ReloadRule::differsFromRead() const {
    return !image_.empty() && stampOf(image_) != read_;
}

std::optional<std::chrono::milliseconds> ReloadRule::quietWait(Time now) const {
    if (!quietEnds_)
        return std::nullopt;
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(*quietEnds_ - now),
                    std::chrono::milliseconds(1));
}
