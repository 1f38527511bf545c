// Free space and the kind of file system behind a directory, from statvfs and statfs.
#include "platform/disk_api.h"

#include <array>
#include <cerrno>
#include <cstdio>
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

std::string FileSystemTypeName(const char* directoryName) {
    struct statfs status {};
    if (directoryName == nullptr || statfs(directoryName, &status) != 0) return {};
    struct Known {
        unsigned long magic;
        const char* name;
    };
    static constexpr std::array<Known, 16> kKnown{{{EXT4_SUPER_MAGIC, "ext4"},
                                                   {TMPFS_MAGIC, "tmpfs"},
                                                   {RAMFS_MAGIC, "ramfs"},
                                                   {BTRFS_SUPER_MAGIC, "btrfs"},
                                                   {XFS_SUPER_MAGIC, "xfs"},
                                                   {0x2FC12FC1, "zfs"},
                                                   {MSDOS_SUPER_MAGIC, "vfat"},
                                                   {0x2011BAB0, "exfat"},
                                                   {0x5346544E, "ntfs"},
                                                   {F2FS_SUPER_MAGIC, "f2fs"},
                                                   {NFS_SUPER_MAGIC, "nfs"},
                                                   {SMB_SUPER_MAGIC, "smb"},
                                                   {0xFF534D42, "cifs"},
                                                   {0xFE534D42, "smb2"},
                                                   {OVERLAYFS_SUPER_MAGIC, "overlay"},
                                                   {0x65735546, "fuse"}}};
    const auto type = static_cast<unsigned long>(status.f_type);
    for (const Known& known : kKnown)
        if (known.magic == type) return known.name;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%lx", type);
    return hex;
}
