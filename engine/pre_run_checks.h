#pragma once
// What must be said before a run writes anything: the test file does not fit in its folder, the
// folder is held in memory, or a cached test is small enough for the cache to hold it whole.
// Each face words the findings with these texts, in a box or on standard error.

#include "engine/run_plan.h"
#include "engine/test_directory.h"

#include <cstdint>
#include <optional>
#include <string>

struct RoomShortage {
    std::uint64_t neededMB = 0; // the file's bytes, rounded up
    std::uint64_t freeMB = 0;
};

// The test file does not fit in the folder; none when it does, or when the folder gives no
// figure to go by (it cannot be examined, or is of no stated size).
std::optional<RoomShortage> FindRoomShortage(const DirectoryFacts& facts, const RunPlan& plan);

// The cache can hold the whole test file, so that its reads would measure the memory. A size
// within 4 MB above the available memory still counts: it is the free-memory default, which the
// size label also treats as the memory's size. Signed 32-bit sums, as the size fields use them.
bool CacheHoldsTestFile(std::int32_t testSizeMB, std::int32_t freeMemoryMB);
// The size up to which the size label treats a test size as the available memory's.
std::int32_t MemorySizedTestLimitMB(std::int32_t freeMemoryMB);

extern const char* const kRoomShortageText; // "Not enough free space for the test file."
std::string RoomShortageDetail(const RoomShortage& shortage, const std::string& directory);
extern const char* const kMemoryFolderWarning;
std::string CachedSizeWarning(std::int32_t freeMemoryMB);
