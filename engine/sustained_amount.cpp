/*
 * Sizes a sustained write before it starts and tells a running one when to stop. Both answers are
 * plain arithmetic on figures the caller has just read, with nothing kept between calls.
 */
#include "engine/sustained_amount.h"

#include "engine/run_plan.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kSmallestReserveBytes = std::uint64_t{2} << 30;
constexpr std::uint64_t kBytesPerMB = 1048576;

} // namespace

std::uint64_t SustainedReserveBytes(std::uint64_t fileSystemBytes) {
    // The 2 GiB floor rules below 20 GiB; a file system of 100 GiB keeps 10 GiB.
    return std::max(fileSystemBytes / 10, kSmallestReserveBytes);
}

std::uint64_t SustainedAmountBytes(std::uint64_t freeBytes, std::uint64_t fileSystemBytes,
                                   std::optional<std::uint64_t> capBytes,
                                   std::uint32_t blockBytes) {
    const std::uint64_t reserve = SustainedReserveBytes(fileSystemBytes);
    // Must precede the unsigned subtraction, which would wrap to a huge amount, and the division
    // by the block size.
    if (blockBytes == 0 || freeBytes <= reserve) return 0;
    std::uint64_t amount = freeBytes - reserve;
    if (capBytes) amount = std::min(amount, *capBytes);
    amount = std::min(amount, static_cast<std::uint64_t>(kLargestTestSizeMB) * kBytesPerMB);
    return amount / blockBytes * blockBytes;
}

bool ReserveReached(std::uint64_t freeBytes, std::uint64_t reserveBytes, std::uint64_t marginBytes,
                    std::uint64_t writtenBytes, std::uint64_t leftBytes) {
    // The file system's blocks that map the file (extents, indirect blocks) take a little of
    // the room beside the file's own bytes.
    const std::uint64_t mappingBytes = kBytesPerMB + writtenBytes / 512;
    // Compared as sums, since unsigned differences could wrap.
    const bool planBroken = freeBytes + mappingBytes < reserveBytes + leftBytes;
    return planBroken && freeBytes < reserveBytes + marginBytes;
}
