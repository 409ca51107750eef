#pragma once
// Reload on save's rule: the credits image is read again once it has changed on disk and then
// stayed as it is for a quiet time of its own, as a paint program's save ends. A new file
// renamed over the old one, as editors save, counts as a change too. Times come from the
// front-end's clock, so that the rule is the same under any toolkit and in tests. A save that
// another program holds open when it is due (a virus scanner or an indexer right after the
// save; on Windows one that shares it with nobody) is tried again every RetryTime until it can
// be opened, and then read.

#include "platform.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What tells one saved file from another: which file holds the name, its size and time.
struct FileStamp {
    platform::FileIdentity identity;
    std::uintmax_t size = 0;
    std::int64_t written = 0; // as the system keeps it, to the finest step
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::filesystem::path& file);

// What the place in the status bar adds while the system can watch no more files, so that the
// image is looked at once a second instead.
constexpr const char* PollingNote = " \u00b7 saves looked for once a second: the system watches "
                                    "no more files";

// What the place in the status bar adds on a page that cannot keep the image open (a browser
// without the means, or a file dropped on it), while reload on save is on: how a save is read.
constexpr const char* UnkeptNote = " \u00b7 a save is not read by itself here: open the image "
                                   "again (Open\u2026, Ctrl+O, or drop it) once it is saved";

class ReloadRule {
public:
    using Time = std::chrono::nanoseconds; // since some fixed moment of the front-end's clock
    static constexpr std::chrono::milliseconds QuietTime{300};
    static constexpr std::chrono::milliseconds RetryTime{250};
    // Besides what the system tells, the image is looked at this often, so that reload on save
    // never goes deaf.
    static constexpr std::chrono::milliseconds PollTime{1000};

    // Watches `image` from now on, taking the file as it is now as read.
    void watch(const std::filesystem::path& image);
    // Takes the file as it is now as read, as a reading of it begins.
    void takeAsRead();
    // Something changed at `now`, in the image's folder or anywhere: where the image itself is
    // not as last seen, the quiet time starts again, while the rule is on. Whether it did.
    // Neighbours that change all the time (a build, an emulator's screenshots) delay nothing.
    bool changed(Time now);
    // Whether the image is to be read again at `now`: quiet for QuietTime since the last change,
    // on, not the file last read, and one that can be opened now. Ends the quiet time once it is
    // over; where the file cannot be opened for a reason that passes (another program holds it,
    // its permission changes during the save), waits RetryTime more and says why in waitNote().
    bool settled(Time now);
    // What the status bar says while a save is waited for, "Waiting to read the saved image:
    // "art.png": Device or resource busy"; empty while none is.
    const std::string& waitNote() const { return waitNote_; }
    // When settled() is next worth asking: the end of the quiet time, while one runs.
    std::optional<Time> quietEnds() const { return quietEnds_; }
    // How long a front-end's timer waits from `now` for that end: whole milliseconds, rounded
    // up so that it never fires early, and at least one; none while no quiet time runs.
    std::optional<std::chrono::milliseconds> quietWait(Time now) const;
    // Turned on, whether a save made while it was off is to be read now.
    bool setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    const std::filesystem::path& image() const { return image_; }

private:
    bool differsFromRead() const;
    bool heldByAnother(Time now);

    std::filesystem::path image_;
    FileStamp read_, seen_;
    std::optional<Time> quietEnds_;
    std::string waitNote_;
    bool enabled_ = true;
};
