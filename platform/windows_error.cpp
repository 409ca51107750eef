// The one table from Windows' error codes to the C library's errno.

#include "windows_error.h"

#include <cerrno>
#include <windows.h>

namespace {

// Turns a Windows error code into an errno value by a linear search of a constant table; the
// result is returned and errno itself is left unset.
struct Translation {
    DWORD code;
    int error;
};

// Several codes may share one errno, so the way back is lost. Each code stands here once; were one
// repeated, the earlier row would win.
constexpr Translation Translations[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_MOD_NOT_FOUND, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_NOACCESS, EACCES},
    {ERROR_CANT_ACCESS_FILE, EACCES},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_BUSY, EBUSY},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

} // namespace

// DWORD is an unsigned long, so the header can declare this without including windows.h.
int errnoFromWindowsError(unsigned long code) {
    for (const Translation& t : Translations)
        if (t.code == code)
            return t.error;
    // ERROR_SUCCESS (0) has no row either and ends here as EIO, so pass only the code of a call
    // that failed.
    return EIO;
}
