// Moving the file position, with 64-bit offsets split into two 32-bit halves.
#include "platform/file_object.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace {

DWORD Fail(int errorCode) {
    SetLastError(static_cast<DWORD>(errorCode));
    return INVALID_SET_FILE_POINTER;
}

} // namespace

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, LONG* distanceToMoveHigh, DWORD moveMethod) {
    if (!IsUsableHandle(file)) return INVALID_SET_FILE_POINTER;

    int whence;
    switch (moveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        return Fail(EINVAL);
    }

    std::int64_t distance = distanceToMove; // without a high part, the low part is signed
    if (distanceToMoveHigh != nullptr) {
        const std::uint64_t high = static_cast<std::uint32_t>(*distanceToMoveHigh);
        distance =
            static_cast<std::int64_t>(high << 32 | static_cast<std::uint32_t>(distanceToMove));
    }

    // Only a caller without a high part can be refused after the move, and needs it undone.
    const off_t before = distanceToMoveHigh == nullptr ? lseek(file->fd, 0, SEEK_CUR) : 0;
    if (before < 0) return Fail(errno);
    const off_t position = lseek(file->fd, static_cast<off_t>(distance), whence);
    if (position < 0) return Fail(errno);

    const auto newPosition = static_cast<std::uint64_t>(position);
    if (distanceToMoveHigh == nullptr) {
        // Such a caller could not tell where it is.
        if (newPosition > UINT32_MAX) {
            lseek(file->fd, before, SEEK_SET);
            return Fail(EOVERFLOW);
        }
    } else {
        *distanceToMoveHigh = static_cast<LONG>(newPosition >> 32);
    }
    // A position whose low part is INVALID_SET_FILE_POINTER is told apart by a cleared error.
    SetLastError(0);
    return static_cast<DWORD>(newPosition);
}
