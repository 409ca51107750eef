#include "reload_rule.h"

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
    read_ = stampOf(image_);
}

// Each change starts the quiet time again, so a save in many writes is taken once, at its end.
void ReloadRule::changed(Time now) {
    if (enabled_)
        quietEnds_ = now + QuietTime;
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
