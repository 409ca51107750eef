// Preloaded into a program by the tests: closing the file whose name is $INVMAP_FAIL_CLOSE closes
// it, then fails with EIO, as a close does when the disk fails to take the data. The file is
// known by the name it was opened with, or by the name it holds at the close (an unnamed file
// given that name), in the working directory.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool namedToFail(int fd) {
    const char* name = std::getenv("INVMAP_FAIL_CLOSE");
    if (!name)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char* base = std::strrchr(target, '/');
    if (base && std::strcmp(base + 1, name) == 0)
        return true;
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(name, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

extern "C" int close(int fd) {
    using Close = int (*)(int);
    static const auto realClose = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    const bool fail = namedToFail(fd);
    const int result = realClose(fd);
    if (!fail)
        return result;
    errno = EIO;
    return -1;
}
