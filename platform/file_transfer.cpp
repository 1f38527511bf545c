// Moving data to and from an open file, whole counts at a time, at the handle's own position:
// one pread or pwrite per transfer, with no seek before it.
#include "platform/file_object.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace {

BOOL Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return FALSE;
}

} // namespace

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten,
               void* overlapped) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (!IsUsableHandle(file)) return FALSE;
    if (!file->info.writable) return Fail(EBADF);
    if (overlapped != nullptr) return Fail(EINVAL);

    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD doneBytes = 0;
    while (doneBytes < bytesToWrite) {
        const ssize_t moved = pwrite(file->fd, bytes + doneBytes, bytesToWrite - doneBytes,
                                     static_cast<off_t>(file->positionBytes));
        if (moved < 0 && errno == EINTR) continue;
        // A short write is continued; the next one says why it stopped (ENOSPC on a full disk).
        if (moved < 0) return Fail(errno);
        if (moved == 0) return Fail(ENOSPC);
        doneBytes += static_cast<DWORD>(moved);
        file->positionBytes += moved;
        if (bytesWritten != nullptr) *bytesWritten = doneBytes;
    }
    return TRUE;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* overlapped) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (!IsUsableHandle(file)) return FALSE;
    if (!file->info.readable) return Fail(EBADF);
    if (overlapped != nullptr) return Fail(EINVAL);

    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD doneBytes = 0;
    while (doneBytes < bytesToRead) {
        const ssize_t moved = pread(file->fd, bytes + doneBytes, bytesToRead - doneBytes,
                                    static_cast<off_t>(file->positionBytes));
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return Fail(errno);
        if (moved == 0) break; // end of file
        doneBytes += static_cast<DWORD>(moved);
        file->positionBytes += moved;
        if (bytesRead != nullptr) *bytesRead = doneBytes;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    if (!IsUsableHandle(file)) return FALSE;
    if (fsync(file->fd) != 0) return Fail(errno);
    ReportFileEvent(FileEvent::Kind::Flushed, *file);
    return TRUE;
}
