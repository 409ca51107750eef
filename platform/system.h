#pragma once
// What each system's file (posix.cpp, windows.cpp; CMake builds one) gives the logic that both
// share (common.cpp, file_error.cpp). Not for use outside platform/.

#include "file_error.h"
#include "platform.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <span>

namespace platform::system {

// The C library's words for `error`, as the GNU C library spells them.
std::string reasonOf(int error);
// The system's C library's own words for `error`, in English whatever the locale; reasonOf's
// where they are the GNU C library's.
std::string libraryWords(int error);

// The signals whose default action ends the process, and so would leave a pending temporary
// name behind; at most MaxCleanedSignals.
constexpr std::size_t MaxCleanedSignals = 16;
std::span<const int> cleanedSignals();
// Catches `signal` with `handler`, keeping what was there in `slot`; a signal that the program
// was started with ignored (nohup) stays ignored.
void catchSignal(std::size_t slot, int signal, void (*handler)(int)) noexcept;
// Puts back what `slot` kept for `signal`.
void restoreSignal(std::size_t slot, int signal) noexcept;
// Keeps `file` where a signal handler can reach it; false if the name does not fit.
bool storePendingName(const std::filesystem::path& file);
// Removes the kept name; safe inside a signal handler.
void removePendingName() noexcept;
// Writes `n` bytes to standard error; safe inside a signal handler.
void writeStandardError(const char* bytes, std::size_t n) noexcept;

// Whether an injected fault is due for this `call`, with its error.
bool faultDue(Call call, int& error);

[[noreturn]] inline void fail(const std::filesystem::path& shown, int error) {
    throw FileError::fromErrno(shown, error);
}

// Fails as the system would when an injected fault is due for `call`.
inline void failIfInjected(Call call, const std::filesystem::path& shown) {
    if (int error = 0; faultDue(call, error))
        fail(shown, error);
}

// Moves `n` bytes a piece at a time: `call(done)` moves the next piece and says how many bytes
// it moved, or -1 with errno. An interrupted call is made again. Reading stops early where the
// file ends; a write that moves nothing is a failure.
template <typename Piece>
std::size_t transfer(std::size_t n, const std::filesystem::path& shown, bool writing, Piece call) {
    if (int error = 0; faultDue(writing ? Call::Write : Call::Read, error)) {
        if (error != 0)
            fail(shown, error);
        return 0;
    }
    std::size_t done = 0;
    while (done < n) {
        const auto moved = call(done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0 || (moved == 0 && writing))
            fail(shown, moved < 0 ? errno : EIO);
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

} // namespace platform::system
