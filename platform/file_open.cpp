// Opening, closing and deleting files.
#include "platform/file_object.h"
#include "platform/owned_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

HANDLE Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return INVALID_HANDLE_VALUE;
}

int AccessHintFor(DWORD flagsAndAttributes) {
    // Random access wins when both are asked for: it is the safer guess about read-ahead.
    if (flagsAndAttributes & FILE_FLAG_RANDOM_ACCESS) return POSIX_FADV_RANDOM;
    if (flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) return POSIX_FADV_SEQUENTIAL;
    return 0;
}

} // namespace

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                   void* /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    if (fileName == nullptr || fileName[0] == '\0') return Fail(ENOENT);

    const bool readable = (desiredAccess & GENERIC_READ) != 0;
    const bool writable = (desiredAccess & GENERIC_WRITE) != 0;
    if (!readable && !writable) return Fail(EINVAL);

    const bool create = creationDisposition == CREATE_ALWAYS;
    if (!create && creationDisposition != OPEN_EXISTING) return Fail(EINVAL);

    // Truncation waits until the lock is ours, so a refused open never empties another handle's
    // file. It needs a writable descriptor even when only reading was asked for; WriteFile checks
    // the handle's own access, not the descriptor's.
    int flags = O_CLOEXEC | O_NOFOLLOW;
    if (writable)
        flags |= readable ? O_RDWR : O_WRONLY;
    else
        flags |= create ? O_RDWR : O_RDONLY;
    if (create) flags |= O_CREAT;
    const bool directIo = (flagsAndAttributes & FILE_FLAG_NO_BUFFERING) != 0;
    if (directIo) flags |= O_DIRECT;

    OwnedFd fd(open(fileName, flags, S_IRUSR | S_IWUSR));
    if (fd.get() < 0) return Fail(errno);

    struct stat status {};
    if (fstat(fd.get(), &status) != 0) return Fail(errno);
    if (S_ISDIR(status.st_mode)) return Fail(EISDIR);

    if (shareMode == 0) {
        int locked;
        do {
            locked = flock(fd.get(), LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) return Fail(errno);
    }

    if (create && status.st_size != 0 && ftruncate(fd.get(), 0) != 0) return Fail(errno);

    FileOpenInfo info;
    info.directIo = directIo;
    info.readable = readable;
    info.writable = writable;
    const int hint = AccessHintFor(flagsAndAttributes);
    // The hint is advice only; a file system that will not take it still opens.
    if (hint != 0 && posix_fadvise(fd.get(), 0, 0, hint) == 0) info.accessHint = hint;

    auto* file = new FileObject{fd.release(), info, fileName};
    ReportFileEvent(FileEvent::Kind::Opened, *file);
    return file;
}

FileOpenInfo GetFileOpenInfo(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return {};
    return file->info;
}

BOOL CloseHandle(HANDLE object) {
    if (!IsUsableHandle(object)) return FALSE;
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    const int closed = close(object->fd);
    const int closeErrno = errno;
    delete object;
    if (closed != 0) {
        SetLastError(static_cast<DWORD>(closeErrno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(const char* fileName) {
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ENOENT);
        return FALSE;
    }
    if (unlink(fileName) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return FALSE;
    }
    return TRUE;
}
