// What every system does alike behind the door: a failure's words, whether a name leads to a
// known file, what a signal that ends the program removes and writes first, and when the
// signals are caught and given back.

#include "platform.h"
#include "system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

volatile std::sig_atomic_t pendingSet = 0;
char eraser[256];
volatile std::sig_atomic_t eraserLength = 0;
bool catching = false;

struct InjectedFault {
    Call call = Call::Read;
    int error = 0;
    unsigned skip = 0;
};
std::mutex faultLock;
InjectedFault fault;
std::atomic<bool> faultArmed{false}; // the one check a call makes while no test arms a fault

// The words of the GNU C library where another C library's differ (the Windows runtime's,
// musl's under Emscripten), so that a reason reads the same on every system.
struct Words {
    int error;
    const char* text;
};
constexpr Words GnuWords[] = {
    {ENOMEM, "Cannot allocate memory"},
    {EBUSY, "Device or resource busy"},
    {EXDEV, "Invalid cross-device link"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {EIO, "Input/output error"},
    {EMFILE, "Too many open files"},
    {ESPIPE, "Illegal seek"},
    {ENOTTY, "Inappropriate ioctl for device"},
};

#ifdef INVMAP_COVERAGE
extern "C" void __gcov_dump(); // NOLINT(bugprone-reserved-identifier): gcov's own
#endif

extern "C" void cleanUpAndDie(int signal) {
    if (pendingSet)
        system::removePendingName();
    if (eraserLength > 0)
        system::writeStandardError(eraser, static_cast<std::size_t>(eraserLength));
#ifdef INVMAP_COVERAGE
    __gcov_dump(); // the counts of a run that a signal ends, which no exit would write
#endif
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Signals are caught only while there is something to clean up.
void catchWhileNeeded() {
    const bool needed = pendingSet || eraserLength > 0;
    if (needed == catching)
        return;
    const std::span<const int> signals = system::cleanedSignals();
    for (std::size_t slot = 0; slot < signals.size(); ++slot)
        if (needed)
            system::catchSignal(slot, signals[slot], cleanUpAndDie);
        else
            system::restoreSignal(slot, signals[slot]);
    catching = needed;
}

} // namespace

std::string system::reasonOf(int error) {
    for (const Words& words : GnuWords)
        if (words.error == error)
            return words.text;
    return system::libraryWords(error);
}

bool system::faultDue(Call call, int& error) {
    if (!faultArmed.load(std::memory_order_acquire))
        return false;
    const std::lock_guard hold(faultLock);
    if (!faultArmed.load(std::memory_order_relaxed) || call != fault.call)
        return false;
    if (fault.skip > 0) {
        --fault.skip;
        return false;
    }
    faultArmed.store(false, std::memory_order_relaxed);
    error = fault.error;
    return true;
}

void injectFault(Call call, int error, unsigned skip) {
    const std::lock_guard hold(faultLock);
    fault = {call, error, skip};
    faultArmed.store(true, std::memory_order_release);
}

void clearInjectedFault() {
    const std::lock_guard hold(faultLock);
    faultArmed.store(false, std::memory_order_release);
}

bool leadsTo(const std::filesystem::path& path, const FileIdentity& identity) {
    return identity.known && identityOf(path) == identity;
}

void removeOnSignal(const std::filesystem::path& file) {
    pendingSet = 0; // the handler never reads a name half copied
    if (system::storePendingName(file))
        pendingSet = 1;
    catchWhileNeeded();
}

void keepOnSignal() noexcept {
    pendingSet = 0;
    catchWhileNeeded();
}

void writeOnSignal(std::string_view text) noexcept {
    eraserLength = 0;
    if (!text.empty() && text.size() < sizeof eraser) {
        std::memcpy(eraser, text.data(), text.size());
        eraserLength = static_cast<std::sig_atomic_t>(text.size());
    }
    catchWhileNeeded();
}

} // namespace platform
