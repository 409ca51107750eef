#pragma once
// Reload on save, as Qt sees the file system: the credits image and its folder watched, and the
// quiet time of the window's reload rule kept by a timer.

#include "reload_rule.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>

class CreditsWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds QuietTime = ReloadRule::QuietTime;

    explicit CreditsWatcher(QObject* parent = nullptr);

    // Watches `image` from now on, taking the file as it is now as read.
    void watch(const std::filesystem::path& image);
    // Takes the file as it is now as read, as a reading of it begins.
    void takeAsRead() { rule_.takeAsRead(); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return rule_.isEnabled(); }

signals:
    void settled(); // the image differs from the one read, and has been quiet for QuietTime

private:
    void changed();
    void check();
    void watchPaths();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    ReloadRule rule_;
};
