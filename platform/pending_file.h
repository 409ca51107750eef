#pragma once
// A file that only ever appears complete: written without a name in the target's folder and
// given the target's name at the end, so that no signal, not even SIGKILL, leaves anything
// behind. Where the folder's file system cannot make unnamed files it is written under a short
// temporary name beside the target (".invmap-PID-N.part"), removed on failure and on the
// signals that would end the program (on Windows it vanishes with the program however it ends).
// An older file of the target's name is replaced in one step. A name that is a symbolic link
// replaces the link's target, in that target's folder, and the link stays; a name held by
// anything but a regular file (a folder, a FIFO, a device) is refused. The preview files are
// written this way. A file that must take no other file's place (a new credits image) refuses
// a name taken at any time before it has it, "File exists", and leaves nothing behind.

#include "bytesink.h"

#include <filesystem>
#include <optional>

// What becomes of an older file of the target's name.
enum class OlderFile { Replaced, Kept };

class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& file, OlderFile older = OlderFile::Replaced);
    ~PendingFile(); // without complete(): nothing is left of the file, and the older one stays
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    ByteSink& sink() { return *sink_; }
    // Closes the file and gives it the target's name; throws FileError naming the target.
    void complete();

private:
    void refuseWhatIsNoRegularFile() const;
    [[noreturn]] void refuseTakenName() const;
    std::filesystem::path temporaryName(int serial) const;
    template <typename TryName> void takeTemporaryName(TryName tryName);
    void nameAtTheEnd();

    std::filesystem::path file_;   // as the caller named it, in every message
    std::filesystem::path target_; // what takes the bytes: the file, or its link's target
    std::filesystem::path folder_, temporary_;
    OlderFile older_;
    std::optional<ByteSink> sink_;
    bool createdTemporary_ = false, namedTarget_ = false, done_ = false;
};
