#pragma once
// The file systems the program knows by name, and what their kind says of where a folder's files
// are: held in memory (tmpfs, ramfs) or on another machine (NFS, SMB/CIFS). Each list is here
// once; statfs's magic numbers and the mount table's type names both look into it.

#include <string>
#include <string_view>

// "ext4", "tmpfs", "nfs"...; "0x..." for a magic number the program does not know.
std::string FileSystemName(unsigned long magic);
// The folder's files are held in memory, not on a disk.
bool HeldInMemory(unsigned long magic);
bool HeldInMemory(std::string_view mountType);
// The folder is on another machine, reached over the network.
bool OnTheNetwork(unsigned long magic);
