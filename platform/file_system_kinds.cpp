/*
 * Classifies file systems through one constant table, keyed by statfs magic number or by mount
 * type name. The name query and the kind tests by number share a linear search, while the mount
 * type test walks the table itself. A number outside the table still gets a name, in hex, but has
 * no kind, so both tests by number answer false.
 */
#include "platform/file_system_kinds.h"

#include <array>
#include <cstdio>
#include <linux/magic.h>

namespace {

enum class Kind { Disk, Memory, Network };

struct KnownFileSystem {
    unsigned long magic;
    const char* name;
    Kind kind;
};

// The size must equal the number of rows: a spare slot would be zero-filled, match magic 0 and
// hand FileSystemName a null name.
constexpr std::array<KnownFileSystem, 16> kKnown{{
    {EXT4_SUPER_MAGIC, "ext4", Kind::Disk},
    {TMPFS_MAGIC, "tmpfs", Kind::Memory},
    {RAMFS_MAGIC, "ramfs", Kind::Memory},
    {BTRFS_SUPER_MAGIC, "btrfs", Kind::Disk},
    {XFS_SUPER_MAGIC, "xfs", Kind::Disk},
    {0x2FC12FC1, "zfs", Kind::Disk},
    {MSDOS_SUPER_MAGIC, "vfat", Kind::Disk},
    {0x2011BAB0, "exfat", Kind::Disk},
    {0x5346544E, "ntfs", Kind::Disk},
    {F2FS_SUPER_MAGIC, "f2fs", Kind::Disk},
    {NFS_SUPER_MAGIC, "nfs", Kind::Network},
    {SMB_SUPER_MAGIC, "smb", Kind::Network},
    {0xFF534D42, "cifs", Kind::Network},
    {0xFE534D42, "smb2", Kind::Network},
    {OVERLAYFS_SUPER_MAGIC, "overlay", Kind::Disk},
    {0x65735546, "fuse", Kind::Disk},
}};

const KnownFileSystem* Find(unsigned long magic) {
    for (const KnownFileSystem& known : kKnown)
        if (known.magic == magic) return &known;
    return nullptr;
}

bool Is(unsigned long magic, Kind kind) {
    const KnownFileSystem* known = Find(magic);
    return known != nullptr && known->kind == kind;
}

} // namespace

std::string FileSystemName(unsigned long magic) {
    if (const KnownFileSystem* known = Find(magic)) return known->name;
    // Room for "0x", the 16 digits of a 64-bit value and the terminator, 19 characters.
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%lx", magic);
    return hex;
}

bool HeldInMemory(unsigned long magic) {
    return Is(magic, Kind::Memory);
}

// The whole name must match, case included; an unknown type counts as not in memory.
bool HeldInMemory(std::string_view mountType) {
    for (const KnownFileSystem& known : kKnown)
        if (known.kind == Kind::Memory && mountType == known.name) return true;
    return false;
}

bool OnTheNetwork(unsigned long magic) {
    return Is(magic, Kind::Network);
}
