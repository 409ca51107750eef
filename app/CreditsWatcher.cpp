#include "CreditsWatcher.h"

#include "QtPaths.h"

#include <QFile>
#include <algorithm>

namespace {

ReloadRule::Time now() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

} // namespace

CreditsWatcher::CreditsWatcher(QObject* parent)
    : QObject(parent), adder_([](QFileSystemWatcher& watcher, const QString& path) {
          return watcher.addPath(path);
      }) {
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &CreditsWatcher::check);
    poll_.setInterval(PollTime);
    connect(&poll_, &QTimer::timeout, this, &CreditsWatcher::changed);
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
    watched_ = {};
    rule_.watch(image);
    watchPaths();
    if (rule_.isEnabled())
        poll_.start();
}

void CreditsWatcher::setEnabled(bool enabled) {
    quiet_.stop();
    watchPaths();
    if (enabled)
        poll_.start();
    else
        poll_.stop();
    if (rule_.setEnabled(enabled))
        emit settled(); // a save made while it was off is picked up now
}

// A change seen by the system or by the poll; the rule tells whether it was the image's.
void CreditsWatcher::changed() {
    watchPaths();
    if (rule_.changed(now()))
        quiet_.start(QuietTime);
}

// A timer may fire a little early: what is left of the quiet time is waited for again.
void CreditsWatcher::check() {
    watchPaths();
    const ReloadRule::Time at = now();
    const bool due = rule_.settled(at);
    if (rule_.waitNote() != waitNote_) {
        waitNote_ = rule_.waitNote();
        if (!waitNote_.empty())
            emit waiting(qtText(waitNote_));
    }
    if (due)
        emit settled();
    else if (const std::optional<std::chrono::milliseconds> wait = rule_.quietWait(at))
        quiet_.start(*wait);
}

bool CreditsWatcher::add(const QString& path) {
    return adder_(watcher_, path);
}

// What the system watches follows the image: a folder made again is watched again, and so is a
// name that now leads to another file (a link pointed elsewhere, a file renamed over it).
void CreditsWatcher::watchPaths() {
    const std::filesystem::path& image = rule_.image();
    if (image.empty())
        return;
    const QString file = qtPath(image);
    const QString folder = qtPath(image.has_parent_path() ? image.parent_path() : ".");
    bool watching = true;
    if (!watcher_.directories().contains(folder) && QFile::exists(folder))
        watching = add(folder);
    const platform::FileIdentity leadsTo = platform::identityOf(image);
    if (watcher_.files().contains(file) && leadsTo != watched_)
        watcher_.removePath(file);
    if (!watcher_.files().contains(file) && QFile::exists(file)) {
        watched_ = leadsTo;
        watching = add(file) && watching;
    }
    if (polling_ != !watching) {
        polling_ = !watching;
        emit pollingChanged(polling_);
    }
}
