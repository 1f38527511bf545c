// Free space and the kind of file system behind a directory, from statvfs and statfs.
#include "platform/disk_api.h"

#include <cerrno>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

BOOL GetDiskFreeSpaceExA(const char* directoryName, DWORDLONG* freeBytesAvailable,
                         DWORDLONG* totalNumberOfBytes, DWORDLONG* totalNumberOfFreeBytes) {
    struct statvfs status {};
    if (directoryName == nullptr || statvfs(directoryName, &status) != 0) {
        SetLastError(directoryName == nullptr ? EINVAL : static_cast<DWORD>(errno));
        return FALSE;
    }
    const DWORDLONG unitBytes = status.f_frsize;
    if (freeBytesAvailable) *freeBytesAvailable = status.f_bavail * unitBytes;
    if (totalNumberOfBytes) *totalNumberOfBytes = status.f_blocks * unitBytes;
    if (totalNumberOfFreeBytes) *totalNumberOfFreeBytes = status.f_bfree * unitBytes;
    return TRUE;
}

UINT GetDriveTypeA(const char* rootPathName) {
    struct statfs status {};
    if (rootPathName == nullptr || statfs(rootPathName, &status) != 0) return DRIVE_NO_ROOT_DIR;
    switch (static_cast<unsigned long>(status.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return DRIVE_RAMDISK;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
        return DRIVE_REMOTE;
    default:
        return DRIVE_FIXED;
    }
}
