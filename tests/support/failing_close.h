#pragma once
// Makes the close of the n-th table file from now on fail with EIO, after really closing it,
// for the lifetime of the guard: the byte sink's seam for a close that fails.

#include "bytesink.h"

#include <cerrno>

namespace testing_support {

class FailingClose {
public:
    explicit FailingClose(int closesBefore) {
        closesLeft = closesBefore;
        ByteSink::closeFunction = failingClose;
    }
    ~FailingClose() { ByteSink::closeFunction = platform::closeFile; }
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;

private:
    static int failingClose(int fd) {
        platform::closeFile(fd);
        if (closesLeft-- != 0)
            return 0;
        errno = EIO;
        return -1;
    }
    static inline int closesLeft = 0;
};

} // namespace testing_support
