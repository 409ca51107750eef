// What every system does alike behind the door: which name a signal removes, and when the
// cleaned signals are caught and given back.

#include "platform.h"
#include "system.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t pendingSet = 0;
bool catching = false;

extern "C" void removePendingAndDie(int signal) {
    if (pendingSet)
        system::removePendingName();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void removeOnSignal(const std::filesystem::path& file) {
    pendingSet = 0; // the handler never reads a name half copied
    if (!system::storePendingName(file))
        return;
    pendingSet = 1;
    if (catching)
        return;
    const std::span<const int> signals = system::cleanedSignals();
    for (std::size_t slot = 0; slot < signals.size(); ++slot)
        system::catchSignal(slot, signals[slot], removePendingAndDie);
    catching = true;
}

void keepOnSignal() noexcept {
    pendingSet = 0;
    if (!catching)
        return;
    const std::span<const int> signals = system::cleanedSignals();
    for (std::size_t slot = 0; slot < signals.size(); ++slot)
        system::restoreSignal(slot, signals[slot]);
    catching = false;
}

} // namespace platform
