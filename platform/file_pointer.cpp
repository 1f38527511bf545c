// Moving the file position, with 64-bit offsets split into two 32-bit halves. The position lives
// in the handle; a move is arithmetic on it and costs no system call in the timed loops.
#include "platform/file_object.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DWORD Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return INVALID_SET_FILE_POINTER;
}

// Where a move method counts from, or an errno value.
bool OriginOf(const FileObject& file, DWORD moveMethod, std::int64_t& originBytes, int& error) {
    switch (moveMethod) {
    case FILE_BEGIN:
        originBytes = 0;
        return true;
    case FILE_CURRENT:
        originBytes = file.positionBytes;
        return true;
    case FILE_END: {
        struct stat status {};
        if (fstat(file.fd, &status) != 0) {
            error = errno;
            return false;
        }
        originBytes = status.st_size;
        return true;
    }
    default:
        error = EINVAL;
        return false;
    }
}

// A position beyond what the file system holds is refused as the system's own seek refuses it
// (EINVAL). Each file system's limit is at least kPositionEveryFileSystemTakes, so only a
// position beyond the largest one already accepted asks the system.
int CheckPositionAllowed(FileObject& file, std::int64_t positionBytes) {
    if (positionBytes <= file.acceptedPositionBytes) return 0;
    if (lseek(file.fd, static_cast<off_t>(positionBytes), SEEK_SET) < 0) return errno;
    file.acceptedPositionBytes = positionBytes;
    return 0;
}

} // namespace

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod) {
    if (!IsUsableHandle(file)) return INVALID_SET_FILE_POINTER;

    std::int64_t originBytes = 0;
    int error = 0;
    if (!OriginOf(*file, moveMethod, originBytes, error)) return Fail(error);

    std::int64_t distance = distanceToMove; // without a high part, the low part is signed
    if (distanceToMoveHigh != nullptr) {
        const std::uint64_t high = static_cast<std::uint32_t>(*distanceToMoveHigh);
        distance =
            static_cast<std::int64_t>(high << 32 | static_cast<std::uint32_t>(distanceToMove));
    }

    std::int64_t positionBytes = 0;
    // A sum beyond 64 bits is a position no file has, refused as one before the start is.
    if (__builtin_add_overflow(originBytes, distance, &positionBytes) || positionBytes < 0)
        return Fail(EINVAL);
    if (const int refused = CheckPositionAllowed(*file, positionBytes); refused != 0)
        return Fail(refused);

    const auto newPosition = static_cast<std::uint64_t>(positionBytes);
    if (distanceToMoveHigh == nullptr) {
        // Such a caller could not tell where it is; the position stays where it was.
        if (newPosition > UINT32_MAX) return Fail(EOVERFLOW);
    } else {
        *distanceToMoveHigh = static_cast<LONG>(newPosition >> 32);
    }
    file->positionBytes = positionBytes;
    // A position whose low part is INVALID_SET_FILE_POINTER is told apart by a cleared error.
    SetLastError(0);
    return static_cast<DWORD>(newPosition);
}
