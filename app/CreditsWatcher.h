#pragma once
// Reload on save: tells when the credits image has changed on disk and then stayed as it is
// for a short quiet time, as a paint program's save ends. A new file renamed over the old one,
// as editors save, counts as a change too.

#include "platform.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>

class CreditsWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds QuietTime{300};

    explicit CreditsWatcher(QObject* parent = nullptr);

    // Watches `image` from now on, taking the file as it is now as read.
    void watch(const std::filesystem::path& image);
    // Takes the file as it is now as read, as a reading of it begins.
    void takeAsRead();
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

signals:
    void settled(); // the image differs from the one read, and has been quiet for QuietTime

private:
    // What tells one saved file from another: which file holds the name, its size and time.
    struct Stamp {
        platform::FileIdentity identity;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampNow() const;
    void changed();
    void check();
    void watchPaths();

    QFileSystemWatcher watcher_;
    QTimer quiet_;
    std::filesystem::path image_;
    Stamp read_;
    bool enabled_ = true;
};
