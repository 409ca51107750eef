#pragma once
// Makes one allocation fail with std::bad_alloc, as a full memory would: the (skip + 1)-th made
// while the guard lives, by any thread or only by the others than the guard's own, so that it
// falls in a worker (a GIF coder). Only binaries that link failing_allocation.cpp replace
// operator new.

namespace testing_support {

class FailingAllocation {
public:
    enum class In { AnyThread, OtherThreads };
    FailingAllocation(long skip, In where);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    // Whether the allocation failed while the guard lived.
    static bool happened();
};

} // namespace testing_support
