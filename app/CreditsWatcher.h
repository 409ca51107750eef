#pragma once
// Reload on save, as Qt sees the file system: the credits image and its folder watched, the
// quiet time of the window's reload rule kept by a timer, and the image looked at once a second
// as well, so that reload on save never goes deaf: not when the folder is deleted and made
// again, not when the name comes to lead to another file, not when the system can watch no more
// files (then the poll alone sees the saves, and isPolling() says so). A save another program
// holds open is tried again until it opens, and waiting() tells the status bar why.

#include "platform.h"
#include "reload_rule.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

class CreditsWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds QuietTime = ReloadRule::QuietTime;
    static constexpr std::chrono::milliseconds PollTime = ReloadRule::PollTime;
    // How a path comes to be watched: Qt's watcher, or a test's that fails as the system does.
    using WatchAdder = std::function<bool(QFileSystemWatcher& watcher, const QString& path)>;

    explicit CreditsWatcher(QObject* parent = nullptr);

    // Watches `image` from now on, taking the file as it is now as read.
    void watch(const std::filesystem::path& image);
    // Takes the file as it is now as read, as a reading of it begins.
    void takeAsRead() { rule_.takeAsRead(); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return rule_.isEnabled(); }
    bool isPolling() const { return polling_; }
    void setWatchAdder(WatchAdder adder) { adder_ = std::move(adder); }

signals:
    void settled(); // the image differs from the one read, and has been quiet for QuietTime
    void pollingChanged(bool polling);
    void waiting(const QString& note); // a save is waited for, and why; once for each reason

private:
    void changed();
    void check();
    void watchPaths();
    bool add(const QString& path);

    QFileSystemWatcher watcher_;
    QTimer quiet_, poll_;
    ReloadRule rule_;
    platform::FileIdentity watched_; // what the image's name led to when it was watched
    WatchAdder adder_;
    std::string waitNote_; // the last told by waiting()
    bool polling_ = false;
};
