/*
 * Finds a disk whose physical sectors a block size does not fill evenly, and reports it as a
 * sector size or as a note for people. Both public functions share one search, so they agree on
 * the disk.
 */
#include "engine/sector_fit.h"

const char* const kPartialSectorReason = "read-modify-write of partial sectors";

namespace {

// Returns the first match in the order of storage.disks, pointing into storage. A sector size of 0
// is skipped, which also avoids a modulo by zero. With 4096-byte sectors, 2048 leaves a remainder
// and matches; 65536 does not.
const DiskIdentity* DiskWithUnfilledSectors(const StorageIdentity& storage,
                                            std::int64_t blockSizeBytes) {
    for (const DiskIdentity& disk : storage.disks)
        if (disk.physicalSectorBytes > 0 && blockSizeBytes % disk.physicalSectorBytes != 0)
            return &disk;
    return nullptr;
}

} // namespace

std::uint32_t UnfilledSectorBytes(const StorageIdentity& storage, std::int64_t blockSizeBytes) {
    const DiskIdentity* disk = DiskWithUnfilledSectors(storage, blockSizeBytes);
    return disk ? disk->physicalSectorBytes : 0;
}

std::string PartialSectorNote(const StorageIdentity& storage, std::int32_t blockSizeKB) {
    // Widened before multiplying, so a large KB figure cannot overflow 32 bits.
    const DiskIdentity* disk =
        DiskWithUnfilledSectors(storage, static_cast<std::int64_t>(blockSizeKB) * 1024);
    if (!disk) return {};
    return "Note: the block size of " + std::to_string(blockSizeKB) + " KB is no multiple of " +
           disk->name + "'s physical sector size, " + std::to_string(disk->physicalSectorBytes) +
           " bytes: a block that ends inside a sector makes the disk (or the cache above it) read "
           "that sector and write it whole (" +
           kPartialSectorReason + "), which slows the phases and moves more bytes.";
}
