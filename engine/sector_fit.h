#pragma once
// Whether a block size fills the disk's physical sectors: a block that is no multiple of them
// leaves a partial sector at its end, which the disk (or the page cache above it) must read and
// write whole (read-modify-write). Said before a run, and where a device moved more than its bytes.

#include "platform/storage_identity.h"

#include <cstdint>
#include <string>

// The physical sector size of the first disk under the storage that the block does not fill in
// whole sectors; 0 when every disk's sectors fit, or none is known.
std::uint32_t UnfilledSectorBytes(const StorageIdentity& storage, std::int64_t blockSizeBytes);

// "Note: the block size of 3 KB is no multiple of loop0's physical sector size, 4096 bytes: ..."
// Empty when the block fills whole sectors.
std::string PartialSectorNote(const StorageIdentity& storage, std::int32_t blockSizeKB);

// Why a device moved more bytes than the phase with such a block: "read-modify-write of partial
// sectors".
extern const char* const kPartialSectorReason;
