#pragma once
// What a file HANDLE points to. Internal to the platform layer; tests use it to look at the
// descriptor itself.

#include "platform/file_api.h"

#include <cerrno>
#include <cstdint>

// Every file system takes positions up to 2 GiB - 1; above that a file system's own limit holds.
constexpr std::int64_t kPositionEveryFileSystemTakes = INT32_MAX;

struct FileObject {
    int fd = -1;
    FileOpenInfo info;
    std::string fileName;
    // The file position is kept here, not in the descriptor: a transfer is then one pread or
    // pwrite at it, and a move is arithmetic, with no system call of its own.
    std::int64_t positionBytes = 0;
    // The largest position the file system has been seen to accept; moves up to it need no check.
    std::int64_t acceptedPositionBytes = kPositionEveryFileSystemTakes;
};

// Tells the test observer, if one is set.
void ReportFileEvent(FileEvent::Kind kind, const FileObject& file);

// True when the handle can be used for I/O; otherwise sets EBADF. Inline: every transfer asks,
// and in a timed loop a call into another part of the program is a cost of its own.
inline bool IsUsableHandle(HANDLE file) {
    if (file != INVALID_HANDLE_VALUE && file->fd >= 0) return true;
    SetLastError(EBADF);
    return false;
}
