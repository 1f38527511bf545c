// Moving data to and from an open file, whole counts at a time.
#include "platform/file_object.h"

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BOOL Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return FALSE;
}

// A direct read that came up short may have reached the end of the file at an unaligned offset,
// where the next direct read would be refused instead of returning 0.
bool AtEndOfFile(int fd) {
    struct stat status {};
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return position >= 0 && fstat(fd, &status) == 0 && position >= status.st_size;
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
    bool cameUpShort = false;
    while (doneBytes < bytesToWrite) {
        const ssize_t moved = write(file->fd, bytes + doneBytes, bytesToWrite - doneBytes);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) {
            int reason = moved == 0 ? ENOSPC : errno;
            // After a short direct write the position is no longer aligned and the kernel refuses
            // to go on with EINVAL; the short write itself was the disk filling up.
            if (reason == EINVAL && cameUpShort && file->info.directIo) reason = ENOSPC;
            return Fail(reason);
        }
        cameUpShort = static_cast<DWORD>(moved) < bytesToWrite - doneBytes;
        doneBytes += static_cast<DWORD>(moved);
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
        const ssize_t moved = read(file->fd, bytes + doneBytes, bytesToRead - doneBytes);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return Fail(errno);
        if (moved == 0) break; // end of file
        const bool cameUpShort = static_cast<DWORD>(moved) < bytesToRead - doneBytes;
        doneBytes += static_cast<DWORD>(moved);
        if (bytesRead != nullptr) *bytesRead = doneBytes;
        if (cameUpShort && file->info.directIo && AtEndOfFile(file->fd)) break;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    if (!IsUsableHandle(file)) return FALSE;
    if (fsync(file->fd) != 0) return Fail(errno);
    return TRUE;
}
