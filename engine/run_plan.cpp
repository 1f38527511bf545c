/*
 * Checks the sizes of a run and works out its block counts and open flags. PlanRun refuses bad
 * sizes before any arithmetic, then passes the settled KB size to PlanPhases, which checks nothing
 * itself.
 */
#include "engine/run_plan.h"

#include <algorithm>

PlanRefusal CheckSizes(std::int32_t testSizeMB, std::int32_t blockSizeKB) {
    if (blockSizeKB < 1) return PlanRefusal::BlockTooSmall;
    if (testSizeMB > kLargestTestSizeMB) return PlanRefusal::TestTooLarge;
    if (blockSizeKB > kLargestBlockSizeKB) return PlanRefusal::BlockTooLarge;
    return PlanRefusal::None;
}

CacheOptions CacheOptionsOf(CacheMode mode, bool optimise) {
    // The optimise choice counts only in Enabled mode; in the other two it is dropped.
    return {mode == CacheMode::Disabled, mode == CacheMode::Temp,
            mode == CacheMode::Enabled && optimise};
}

std::optional<RunPlan> PlanRun(const RunSettings& settings) {
    if (settings.testSizeMB < 1 ||
        CheckSizes(settings.testSizeMB, settings.blockSizeKB) != PlanRefusal::None)
        return std::nullopt;
    // The check above keeps this in 32 bits: at most 2097151 * 1024 = 2147482624.
    std::int32_t testSizeKB = settings.testSizeMB * 1024;
    // A block larger than the file: the file becomes one block and a megabyte (not rounded).
    if (settings.blockSizeKB > testSizeKB) testSizeKB = settings.blockSizeKB + 1024;
    return PlanPhases(testSizeKB, settings.blockSizeKB, settings);
}

RunPlan PlanPhases(std::int32_t testSizeKB, std::int32_t blockSizeKB, const RunSettings& options) {
    RunPlan plan;
    plan.testSizeKB = testSizeKB;
    plan.blockSizeKB = blockSizeKB;
    plan.blockSizeBytes = blockSizeKB * 1024;
    // Needs a block size above 0. 1024 MB in 64 KB blocks gives 16384 blocks and 1638 random
    // operations; 5 blocks give 0 for the message but 1 operation.
    plan.blockCount = testSizeKB / blockSizeKB;
    plan.randomLineBlockCount = plan.blockCount / 10;
    plan.randomOperationCount = std::max<std::int32_t>(plan.randomLineBlockCount, 1);
    const CacheOptions cache = CacheOptionsOf(options.cacheMode, options.optimise);
    plan.sequentialFlags = CacheFlags(cache, FILE_FLAG_SEQUENTIAL_SCAN);
    plan.randomFlags = CacheFlags(cache, FILE_FLAG_RANDOM_ACCESS);
    plan.flush = options.flush;
    plan.randomReadWrite = options.randomReadWrite;
    plan.depth = options.depth;
    return plan;
}
