#include "CreditsWatcher.h"

#include "QtPaths.h"

#include <QFile>
#include <algorithm>

namespace {

ReloadRule::Time now() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

} // namespace

CreditsWatcher::CreditsWatcher(QObject* parent) : QObject(parent) {
    quiet_.setSingleShot(true);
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
    rule_.watch(image);
    watchPaths();
}

void CreditsWatcher::setEnabled(bool enabled) {
    quiet_.stop();
    watchPaths();
    if (rule_.setEnabled(enabled))
        emit settled(); // a save made while it was off is picked up now
}

void CreditsWatcher::changed() {
    watchPaths();
    rule_.changed(now());
    if (rule_.quietEnds())
        quiet_.start(QuietTime);
}

// A timer may fire a little early: what is left of the quiet time is waited for again.
void CreditsWatcher::check() {
    watchPaths();
    const ReloadRule::Time at = now();
    if (rule_.settled(at))
        emit settled();
    else if (const std::optional<ReloadRule::Time> ends = rule_.quietEnds())
        quiet_.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*ends - at),
                              std::chrono::milliseconds(1)));
}

// A file replaced by another is no longer watched under its name; it is watched again.
void CreditsWatcher::watchPaths() {
    const std::filesystem::path& image = rule_.image();
    if (image.empty())
        return;
    const QString file = qtPath(image);
    const QString folder = qtPath(image.has_parent_path() ? image.parent_path() : ".");
    if (!watcher_.directories().contains(folder) && QFile::exists(folder))
        watcher_.addPath(folder);
    if (!watcher_.files().contains(file) && QFile::exists(file))
        watcher_.addPath(file);
}
