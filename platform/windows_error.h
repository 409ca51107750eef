#pragma once
// Windows only: how the system's error codes (GetLastError) reach the C library's errno, so that
// a message names the same reason as on every other system. One table, after libuv's
// uv_translate_sys_error; a code it does not list is EIO, "Input/output error".

int errnoFromWindowsError(unsigned long code);
