// What every system does alike behind the door: whether a name leads to a known file, what a
// signal that ends the program removes and writes first, and when the signals are caught and
// given back.

#include "platform.h"
#include "system.h"

#include <csignal>
#include <cstring>

namespace platform {

namespace {

volatile std::sig_atomic_t pendingSet = 0;
char eraser[256];
volatile std::sig_atomic_t eraserLength = 0;
bool catching = false;

extern "C" void cleanUpAndDie(int signal) {
    if (pendingSet)
        system::removePendingName();
    if (eraserLength > 0)
        system::writeStandardError(eraser, static_cast<std::size_t>(eraserLength));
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
