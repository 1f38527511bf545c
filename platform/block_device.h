#pragma once
// The block device under a directory and the bytes it has moved, from the kernel's own counters
// in sysfs. They tell whether a phase's bytes really reached the disk or were served by a cache.

#include "platform/win_types.h"

#include <optional>
#include <string>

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

// FALSE with the error set when the directory cannot be examined.
BOOL FindDirectoryStorage(const char* directoryName, DirectoryStorage* storage);

// Bytes read and written by the device since it appeared. The counters count 512-byte sectors
// whatever the device's own sector size.
struct DeviceCounters {
    DWORDLONG readBytes = 0;
    DWORDLONG writtenBytes = 0;
};
std::optional<DeviceCounters> ReadDeviceCounters(const BlockDevice& device);

// The counters from the text of a sysfs "stat" file; nullopt when it is not one.
std::optional<DeviceCounters> ParseDeviceCounters(const std::string& statText);
