#pragma once
// What a directory's file system offers: its free space and whether it is a disk at all.

#include "platform/win_types.h"

#include <string>

// Bytes free to this process, and the file system's size, for the file system holding the
// directory. FALSE with the error set when the directory cannot be examined.
BOOL GetDiskFreeSpaceExA(const char* directoryName, DWORDLONG* freeBytesAvailable,
                         DWORDLONG* totalNumberOfBytes, DWORDLONG* totalNumberOfFreeBytes);

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_RAMDISK = 6; // held in memory: tmpfs, ramfs

// The kind of storage behind the directory.
UINT GetDriveTypeA(const char* rootPathName);

// The name of the directory's file system type ("ext4", "tmpfs", "btrfs", ...); the type's
// number in hex when it has no name here, "" when the directory cannot be examined.
std::string FileSystemTypeName(const char* directoryName);
