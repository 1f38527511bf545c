/*
 * Looks for what would stop or spoil a run before it starts: a shortage of room gives false at
 * once, while the other findings only print a warning.
 */
#include "cli/pre_run_report.h"

#include "engine/free_memory.h"

#include <cstdio>

bool CheckBeforeRun(const CliOptions& options, const RunPlan& plan, const DirectoryFacts& facts) {
    if (const std::optional<RoomShortage> shortage = FindRoomShortage(facts, plan)) {
        std::fprintf(stderr, "varnel-cli: %s %s\n", kRoomShortageText,
                     RoomShortageDetail(*shortage, options.directory).c_str());
        return false;
    }
    if (facts.memoryBacked) std::fprintf(stderr, "%s\n", kMemoryFolderWarning);
    const std::int32_t freeMB = FreeMemoryMB32();
    // With the cache disabled the file's size against free memory is not judged.
    if (options.settings.cacheMode != CacheMode::Disabled &&
        CacheHoldsTestFile(plan.testSizeKB / 1024, freeMB))
        std::fprintf(stderr, "%s\n", CachedSizeWarning(freeMB).c_str());
    return true;
}
