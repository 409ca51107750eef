// Preloaded into a program by the tests: an unnamed file (open with O_TMPFILE) fails with the
// error named in $INVMAP_UNNAMED_FILE_ERROR, as on a file system or kernel without unnamed files;
// with $INVMAP_HIDE_PROC set, /proc is not there, as in a chroot or a container without it,
// where hiding the real one needs a mount namespace of one's own.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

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

namespace {

bool hiddenProc(const char* path) {
    return std::getenv("INVMAP_HIDE_PROC") && std::string_view(path).starts_with("/proc/");
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int access(const char* path, int mode) {
    if (hiddenProc(path)) {
        errno = ENOENT;
        return -1;
    }
    using Access = int (*)(const char*, int);
    static const auto real = reinterpret_cast<Access>(::dlsym(RTLD_NEXT, "access"));
    return real(path, mode);
}

// What names an unnamed file: through /proc, not there either.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's names
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (hiddenProc(from)) {
        errno = ENOENT;
        return -1;
    }
    using Link = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "linkat"));
    return real(fromFolder, from, toFolder, to, flags);
}
