#pragma once
// What a file HANDLE points to. Internal to the platform layer; tests use it to look at the
// descriptor itself.

#include "platform/file_api.h"

struct FileObject {
    int fd = -1;
    FileOpenInfo info;
};

// True when the handle can be used for I/O; otherwise sets EBADF.
bool IsUsableHandle(HANDLE file);
