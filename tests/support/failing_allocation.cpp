#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> failed{false};
std::atomic<long> allocationsLeft{0};
std::atomic<bool> othersOnly{false};
std::thread::id armingThread;

bool failsNow() {
    if (!armed.load(std::memory_order_acquire) ||
        (othersOnly.load(std::memory_order_relaxed) && std::this_thread::get_id() == armingThread))
        return false;
    // fetch_sub returns the old value: with a skip of 2 the calls see 2, 1 and 0, and the third
    // fails.
    if (allocationsLeft.fetch_sub(1, std::memory_order_acq_rel) != 0)
        return false;
    // Disarmed before the throw, so allocations made while handling the failure succeed.
    armed.store(false, std::memory_order_release);
    failed.store(true, std::memory_order_release);
    return true;
}

} // namespace

namespace testing_support {

FailingAllocation::FailingAllocation(long skip, In where) {
    failed.store(false);
    allocationsLeft.store(skip);
    othersOnly.store(where == In::OtherThreads);
    armingThread = std::this_thread::get_id();
    // Stored last: the release makes the plain armingThread visible to threads that load armed
    // with acquire.
    armed.store(true, std::memory_order_release);
}

FailingAllocation::~FailingAllocation() {
    armed.store(false, std::memory_order_release);
}

bool FailingAllocation::happened() {
    return failed.load(std::memory_order_acquire);
}

} // namespace testing_support

// The replaceable allocation functions, the array forms too: a sanitizer's runtime has its own
// of each, which would not come here.
void* operator new(std::size_t size) {
    if (!failsNow())
        if (void* memory = std::malloc(size != 0 ? size : 1))
            return memory;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

// The forms that answer null instead of throwing (std::stable_sort's buffer, among others): else
// the runtime's would allocate what the free below releases.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
