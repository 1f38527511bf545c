#pragma once
// How much a sustained write may write: the folder's free space less a reserve that it never
// touches, so the file system is never filled, capped by the user's size and by the largest
// file the engine's 32-bit KB plan holds.

#include <cstdint>
#include <optional>

// The reserve kept free: the larger of 10 % of the file system and 2 GiB.
std::uint64_t SustainedReserveBytes(std::uint64_t fileSystemBytes);

// The bytes to write, in whole blocks: the free bytes less the reserve, at most capBytes when
// given and at most the engine's largest test file; 0 when not one block fits.
std::uint64_t SustainedAmountBytes(std::uint64_t freeBytes, std::uint64_t fileSystemBytes,
                                   std::optional<std::uint64_t> capBytes, std::uint32_t blockBytes);

// Whether the write must stop now to keep the reserve free: another program took space, so
// that the free bytes no longer hold the rest of the write beside the reserve (the file
// system's own blocks for the file aside), and they are within the reserve and a margin of what
// the write may add before it looks again. writtenBytes and leftBytes: the write's so far and
// still to come.
bool ReserveReached(std::uint64_t freeBytes, std::uint64_t reserveBytes, std::uint64_t marginBytes,
                    std::uint64_t writtenBytes, std::uint64_t leftBytes);
