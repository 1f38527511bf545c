/*
 * Reads, writes, sizes and preallocates an open file through its handle, with the offset passed in
 * on each transfer. Both transfer functions loop over pread or pwrite until the count is reached,
 * so short transfers and interrupted calls stay hidden from the caller. Failed system calls go
 * through Fail, which turns errno into the last error and a FALSE result. AllocateFileSpace falls
 * back on SetFileLength where blocks cannot be reserved.
 */
#include "platform/positional_io.h"

#include "platform/file_object.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

BOOL Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return FALSE;
}

} // namespace

BOOL WriteFileAt(HANDLE file, const void* buffer, DWORD bytesToWrite, std::uint64_t offsetBytes,
                 DWORD* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (!IsUsableHandle(file)) return FALSE;
    if (!file->info.writable) return Fail(EBADF);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD doneBytes = 0;
    while (doneBytes < bytesToWrite) {
        // Each pass resumes where the last one stopped: 8192 bytes at offset 4096, with 4096 moved
        // first, continues with 4096 bytes at offset 8192.
        const ssize_t moved = pwrite(file->fd, bytes + doneBytes, bytesToWrite - doneBytes,
                                     static_cast<off_t>(offsetBytes + doneBytes));
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return Fail(errno);
        // A write that moves nothing would repeat forever, so it ends as a full disk.
        if (moved == 0) return Fail(ENOSPC);
        doneBytes += static_cast<DWORD>(moved);
        // Updated on each pass, so a later failure still reports the bytes already written.
        if (bytesWritten != nullptr) *bytesWritten = doneBytes;
    }
    return TRUE;
}

BOOL ReadFileAt(HANDLE file, void* buffer, DWORD bytesToRead, std::uint64_t offsetBytes,
                DWORD* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (!IsUsableHandle(file)) return FALSE;
    if (!file->info.readable) return Fail(EBADF);
    auto* bytes = static_cast<unsigned char*>(buffer);
    DWORD doneBytes = 0;
    while (doneBytes < bytesToRead) {
        const ssize_t moved = pread(file->fd, bytes + doneBytes, bytesToRead - doneBytes,
                                    static_cast<off_t>(offsetBytes + doneBytes));
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0) return Fail(errno);
        // Still a success: the caller learns of a short read only from bytesRead.
        if (moved == 0) break; // end of file
        doneBytes += static_cast<DWORD>(moved);
        if (bytesRead != nullptr) *bytesRead = doneBytes;
    }
    return TRUE;
}

BOOL SetFileLength(HANDLE file, std::uint64_t lengthBytes) {
    if (!IsUsableHandle(file)) return FALSE;
    if (ftruncate(file->fd, static_cast<off_t>(lengthBytes)) != 0) return Fail(errno);
    return TRUE;
}

BOOL AllocateFileSpace(HANDLE file, std::uint64_t lengthBytes, bool* allocated) {
    *allocated = false;
    if (!IsUsableHandle(file)) return FALSE;
    // fallocate refuses a length of zero with EINVAL.
    if (lengthBytes == 0) return SetFileLength(file, 0);
    int result;
    do {
        result = fallocate(file->fd, 0, 0, static_cast<off_t>(lengthBytes));
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        *allocated = true;
        return TRUE;
    }
    // Not every file system allocates ahead (some network and FUSE ones, older tmpfs): the
    // plain length is what remains. Any other refusal (a full disk) is the answer.
    if (errno == EOPNOTSUPP || errno == ENOSYS) return SetFileLength(file, lengthBytes);
    return Fail(errno);
}

// The handle keeps ownership, so the caller must not close the result.
int DescriptorOf(HANDLE file) {
    return IsUsableHandle(file) ? file->fd : -1;
}
