#include "CreditsWatcher.h"

#include "CommandLine.h"

#include <QFile>
#include <system_error>

CreditsWatcher::CreditsWatcher(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(QuietTime);
    connect(&quiet_, &QTimer::timeout, this, &CreditsWatcher::check);
    // The folder too: a file renamed over the image, or an image that appears, changes only it.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &CreditsWatcher::changed);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &CreditsWatcher::changed);
}

void CreditsWatcher::watch(const std::filesystem::path& image) {
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    quiet_.stop();
    image_ = image;
    takeAsRead();
    watchPaths();
}

void CreditsWatcher::takeAsRead() {
    read_ = stampNow();
}

void CreditsWatcher::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        check(); // a save made while it was off is picked up now
    else
        quiet_.stop();
}

CreditsWatcher::Stamp CreditsWatcher::stampNow() const {
    Stamp stamp;
    stamp.identity = platform::identityOf(image_);
    std::error_code error;
    stamp.size = std::filesystem::file_size(image_, error);
    stamp.written = std::filesystem::last_write_time(image_, error);
    return stamp;
}

// Each change starts the quiet time again, so a save in many writes is taken once, at its end.
void CreditsWatcher::changed() {
    watchPaths();
    if (enabled_)
        quiet_.start();
}

void CreditsWatcher::check() {
    watchPaths();
    if (enabled_ && !image_.empty() && stampNow() != read_)
        emit settled();
}

// A file replaced by another is no longer watched under its name; it is watched again.
void CreditsWatcher::watchPaths() {
    if (image_.empty())
        return;
    const QString file = qtPath(image_);
    const QString folder = qtPath(image_.has_parent_path() ? image_.parent_path() : ".");
    if (!watcher_.directories().contains(folder) && QFile::exists(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(file) && QFile::exists(file))
        watcher_.addPath(file);
}
