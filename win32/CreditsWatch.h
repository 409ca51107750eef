#pragma once
// Reload on save, as Windows sees the file system: the credits image's folder watched on a
// thread of its own (a change notification), the quiet time of the window's reload rule kept by
// a timer, and the image looked at once a second as well, so that a save is seen also where the
// folder cannot be watched. Each change reaches the window as a message on its own thread. A
// save another program holds open (shared with nobody, as virus scanners and indexers do for a
// moment) is tried again until it opens, and newWaitNote() tells the status bar why.

#include "reload_rule.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <windows.h>

class CreditsWatch {
public:
    // The messages and timers it uses on `window`, which passes them to handle().
    static constexpr UINT ChangedMessage = WM_APP + 1;
    static constexpr UINT_PTR QuietTimer = 1, PollTimer = 2;

    explicit CreditsWatch(HWND window);
    ~CreditsWatch();
    CreditsWatch(const CreditsWatch&) = delete;
    CreditsWatch& operator=(const CreditsWatch&) = delete;

    // Watches `image` from now on, taking the file as it is now as read.
    void watch(const std::filesystem::path& image);
    void takeAsRead() { rule_.takeAsRead(); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return rule_.isEnabled(); }
    bool isPolling() const { return polling_; } // the folder not watched: the poll alone sees

    // A change told, or a timer's tick: whether the image is to be read again now.
    bool handle(UINT message, WPARAM timer);
    // What the status bar is to say of a save waited for, once for each reason; empty else.
    std::string newWaitNote();

private:
    void startWatching(const std::filesystem::path& folder);
    void stopWatching();
    void changed();
    void armQuietTimer();

    HWND window_;
    ReloadRule rule_;
    std::string waitNote_; // the last told
    HANDLE stop_;
    std::thread thread_;
    bool polling_ = false;
};
