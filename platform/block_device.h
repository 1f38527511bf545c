#pragma once
// The block device under a directory and the bytes it has moved, from the kernel's own counters
// in sysfs. They tell whether a phase's bytes really reached the disk or were served by a cache.

#include "platform/win_types.h"

#include <istream>
#include <optional>
#include <string>
#include <sys/types.h>

struct BlockDevice {
    std::string name;         // as the kernel names it: vda, nvme0n1p2, loop3, dm-0
    std::string countersPath; // its sysfs "stat" file
};

// What holds the directory: its block device, or none with the file system's type (tmpfs,
// ramfs, nfs, fuse...), which has no device whose counters would mean anything.
struct DirectoryStorage {
    std::optional<BlockDevice> device;
    std::string fileSystemType; // from the mount table; empty when the mount is not listed
};

// One line of a mount table (/proc/<pid>/mountinfo):
// "36 35 98:0 /mnt1 /mnt/my\040disk rw,noatime master:1 - ext3 /dev/root rw,errors=continue".
struct MountEntry {
    std::string majorMinor;     // "8:2"; file systems on no device have an anonymous "0:42"
    std::string mountPoint;     // with the table's octal escapes (\040 for a space) undone
    std::string mountOptions;   // the mount's own: rw,relatime
    std::string fileSystemType; // ext4, btrfs, tmpfs, fuse.sshfs...
    std::string source;         // /dev/sda2, tmpfs, server:/export
    std::string superOptions;   // the file system's: rw,compress=zstd:3,space_cache=v2

    // Both lists, each option once; read-only wins when one says ro and the other rw.
    std::string Options() const;
};
std::optional<MountEntry> ParseMountInfoLine(const std::string& line);

// The mount that holds the file at realPath (a path with no symbolic links) on the device
// numbered majorMinor: of the table's mounts of that device, the one whose mount point is the
// longest leading part of the path; the later one when mounts are stacked on the same point.
// An empty majorMinor takes the mounts of any device.
std::optional<MountEntry> FindMount(std::istream& mountInfo, const std::string& majorMinor,
                                    const std::string& realPath);

// "MAJOR:MINOR" of a device number, as sysfs and the mount table write it.
std::string MajorMinor(dev_t device);

// The kernel's name of the block device numbered majorMinor ("8:2" gives sda2), from the
// dev/block links under the sysfs root; empty when sysfs lists no such device.
std::string BlockDeviceName(const std::string& sysfsRoot, const std::string& majorMinor);

// FALSE with the error set when the directory cannot be examined.
BOOL FindDirectoryStorage(const char* directoryName, DirectoryStorage* storage);

// Bytes read and written by the device since it appeared. The counters count 512-byte sectors
// whatever the device's own sector size.
struct DeviceCounters {
    DWORDLONG readBytes = 0;
    DWORDLONG writtenBytes = 0;
    // The milliseconds its operations spent queued or in flight, summed over them (the
    // eleventh field): its change over a stretch's wall time is the average queue depth, as
    // iostat's aqu-sz. None where the file stops short of it.
    std::optional<DWORDLONG> timeInQueueMs;
};
std::optional<DeviceCounters> ReadDeviceCounters(const BlockDevice& device);

// The counters from the text of a sysfs "stat" file; nullopt when it is not one.
std::optional<DeviceCounters> ParseDeviceCounters(const std::string& statText);
