#pragma once
// Makes one allocation fail with std::bad_alloc, as a full memory would: the (skip + 1)-th that
// a thread other than the guard's own makes while the guard lives, so that it falls in a worker
// (a GIF coder). Only binaries that link failing_allocation.cpp replace operator new.

namespace testing_support {

class FailingAllocation {
public:
    explicit FailingAllocation(long skip);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    // Whether the allocation failed while the guard lived.
    static bool happened();
};

} // namespace testing_support
