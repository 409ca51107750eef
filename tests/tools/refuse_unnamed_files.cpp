// Preloaded into a program by the tests: an unnamed file (open with O_TMPFILE) fails with the
// error named in $INVMAP_UNNAMED_FILE_ERROR, as on a file system or kernel without unnamed files.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

int refusal() {
    const char* name = std::getenv("INVMAP_UNNAMED_FILE_ERROR");
    if (!name)
        return 0;
    if (std::strcmp(name, "EOPNOTSUPP") == 0)
        return EOPNOTSUPP;
    if (std::strcmp(name, "EISDIR") == 0)
        return EISDIR;
    return EACCES;
}

int openWith(const char* path, int flags, mode_t mode) {
    using Open = int (*)(const char*, int, ...);
    if ((flags & O_TMPFILE) == O_TMPFILE)
        if (const int error = refusal()) {
            errno = error;
            return -1;
        }
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
    return real(path, flags, mode);
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWith(path, flags, mode);
}

// The same call under its other name, which the C library gives the same function.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
