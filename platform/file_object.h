#pragma once
// What a file HANDLE points to. Internal to the platform layer; tests use it to look at the
// descriptor itself.

#include "platform/file_api.h"

struct FileObject {
    int fd = -1;
    FileOpenInfo info;
    std::string fileName;
};

// Tells the test observer, if one is set.
void ReportFileEvent(FileEvent::Kind kind, const FileObject& file);

// True when the handle can be used for I/O; otherwise sets EBADF.
bool IsUsableHandle(HANDLE file);
