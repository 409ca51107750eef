#include "reload_rule.h"

#include <algorithm>
#include <system_error>

FileStamp stampOf(const std::filesystem::path& file) {
    FileStamp stamp;
    stamp.identity = platform::identityOf(file);
    std::error_code error;
    stamp.size = std::filesystem::file_size(file, error);
    stamp.written = std::filesystem::last_write_time(file, error);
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
    quietEnds_ = now + QuietTime;
    return true;
}

bool ReloadRule::settled(Time now) {
    if (quietEnds_ && now < *quietEnds_)
        return false;
    quietEnds_.reset();
    return enabled_ && differsFromRead();
}

bool ReloadRule::setEnabled(bool enabled) {
    enabled_ = enabled;
    quietEnds_.reset();
    return enabled && differsFromRead();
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
