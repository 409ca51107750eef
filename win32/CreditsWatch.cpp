#include "CreditsWatch.h"

#include <algorithm>
#include <chrono>

namespace {

ReloadRule::Time now() {
    return std::chrono::duration_cast<ReloadRule::Time>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

CreditsWatch::CreditsWatch(HWND window)
    : window_(window), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    SetTimer(window_, PollTimer, static_cast<UINT>(ReloadRule::PollTime.count()), nullptr);
}

CreditsWatch::~CreditsWatch() {
    stopWatching();
    CloseHandle(stop_);
}

void CreditsWatch::watch(const std::filesystem::path& image) {
    rule_.watch(image);
    stopWatching();
    startWatching(image.parent_path().empty() ? std::filesystem::path(".") : image.parent_path());
}

// Turned on, what differs from the image last read is read now: also a save seen before it was
// turned off, whose quiet time the turning off ended, and which no change will tell again.
void CreditsWatch::setEnabled(bool enabled) {
    if (rule_.setEnabled(enabled))
        PostMessageW(window_, WM_TIMER, QuietTimer, 0);
}

// The thread waits for a change in the folder, or to be stopped, and tells the window of each.
void CreditsWatch::startWatching(const std::filesystem::path& folder) {
    HANDLE change = FindFirstChangeNotificationW(
        folder.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    polling_ = change == INVALID_HANDLE_VALUE;
    if (polling_)
        return; // the poll alone sees the saves
    ResetEvent(stop_);
    thread_ = std::thread([change, stop = stop_, window = window_] {
        const HANDLE waited[] = {stop, change};
        while (WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            PostMessageW(window, ChangedMessage, 0, 0);
            if (!FindNextChangeNotification(change))
                break;
        }
        FindCloseChangeNotification(change);
    });
}

void CreditsWatch::stopWatching() {
    if (!thread_.joinable())
        return;
    SetEvent(stop_);
    thread_.join();
}

bool CreditsWatch::handle(UINT message, WPARAM timer) {
    if (message == ChangedMessage || (message == WM_TIMER && timer == PollTimer)) {
        changed();
        return false;
    }
    if (message == WM_TIMER && timer == QuietTimer) {
        KillTimer(window_, QuietTimer);
        if (rule_.settled(now()))
            return true;
        armQuietTimer();
    }
    return false;
}

std::string CreditsWatch::newWaitNote() {
    if (rule_.waitNote() == waitNote_)
        return {};
    waitNote_ = rule_.waitNote();
    return waitNote_;
}

void CreditsWatch::changed() {
    if (rule_.changed(now()))
        armQuietTimer();
}

// A tick at the end of the quiet time, while one runs.
void CreditsWatch::armQuietTimer() {
    if (const std::optional<std::chrono::milliseconds> wait = rule_.quietWait(now()))
        SetTimer(window_, QuietTimer, static_cast<UINT>(wait->count()), nullptr);
}
