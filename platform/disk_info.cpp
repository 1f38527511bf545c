// Free space and the kind of file system behind a directory, from statvfs and statfs.
#include "platform/disk_api.h"

#include "platform/file_system_kinds.h"

#include <cerrno>
#include <sys/statfs.h>
#include <sys/statvfs.h>

// Queries the file system that holds a path, with a fresh system call per request and no shared
// state. The space query reports failure as FALSE plus an error code, while the other two fold it
// into their result: DRIVE_NO_ROOT_DIR or an empty string.
BOOL GetDiskFreeSpaceExA(const char* directoryName, DWORDLONG* freeBytesAvailable,
                         DWORDLONG* totalNumberOfBytes, DWORDLONG* totalNumberOfFreeBytes) {
    struct statvfs status {};
    if (directoryName == nullptr || statvfs(directoryName, &status) != 0) {
        SetLastError(directoryName == nullptr ? EINVAL : static_cast<DWORD>(errno));
        return FALSE;
    }
    // Block counts are in f_frsize units: 1000 blocks of 4096 make 4096000 bytes.
    const DWORDLONG unitBytes = status.f_frsize;
    // f_bavail leaves out blocks reserved for privileged users, so it can be below f_bfree.
    if (freeBytesAvailable) *freeBytesAvailable = status.f_bavail * unitBytes;
    if (totalNumberOfBytes) *totalNumberOfBytes = status.f_blocks * unitBytes;
    if (totalNumberOfFreeBytes) *totalNumberOfFreeBytes = status.f_bfree * unitBytes;
    return TRUE;
}

UINT GetDriveTypeA(const char* rootPathName) {
    struct statfs status {};
    if (rootPathName == nullptr || statfs(rootPathName, &status) != 0) return DRIVE_NO_ROOT_DIR;
    const auto magic = static_cast<unsigned long>(status.f_type);
    if (HeldInMemory(magic)) return DRIVE_RAMDISK;
    if (OnTheNetwork(magic)) return DRIVE_REMOTE;
    // A magic number the table does not know lands here too.
    return DRIVE_FIXED;
}

std::string FileSystemTypeName(const char* directoryName) {
    struct statfs status {};
    if (directoryName == nullptr || statfs(directoryName, &status) != 0) return {};
    return FileSystemName(static_cast<unsigned long>(status.f_type));
}
