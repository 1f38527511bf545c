#pragma once
// The plan of one run, worked out once from the settings: sizes, block counts, and how each phase
// opens the file. The window, varnel-cli and the bench all take their figures from here.

#include "engine/cache_flags.h"
#include "engine/depth_settings.h"
#include "engine/phase_outcome.h"

#include <cstdint>
#include <limits>
#include <optional>

// The smallest test file a run makes; smaller requests are raised to it.
constexpr std::int32_t kSmallestTestSizeMB = 10;
// Sizes in bytes and KB are 32-bit: a test file of at most this many MB, a block of at most this
// many KB less the megabyte a one-block file gets added.
constexpr std::int32_t kLargestTestSizeMB = std::numeric_limits<std::int32_t>::max() / 1024;
constexpr std::int32_t kLargestBlockSizeKB = kLargestTestSizeMB - 1024;

enum class CacheMode { Disabled, Enabled, Temp };

struct RunSettings {
    std::int32_t testSizeMB = 0;
    std::int32_t blockSizeKB = 64;
    CacheMode cacheMode = CacheMode::Disabled;
    bool flush = false;    // flush the written file before the write phase's time ends
    bool optimise = false; // Enabled only: tell the system the access pattern
    bool randomReadWrite = true;
    // varnel-cli's --depth and --threads; the window's run is always the classic one.
    DepthSettings depth;
};

enum class PlanRefusal { None, BlockTooSmall, TestTooLarge, BlockTooLarge };

// Why the sizes cannot be run, or None. Test sizes below the minimum are not refused: the window
// raises them before it asks.
PlanRefusal CheckSizes(std::int32_t testSizeMB, std::int32_t blockSizeKB);

struct RunPlan {
    std::int32_t testSizeKB = 0; // possibly raised: a block larger than the file gets a megabyte
    std::int32_t blockSizeKB = 0;
    std::int32_t blockSizeBytes = 0;
    std::int32_t blockCount = 0;           // blocks of each sequential phase
    std::int32_t randomOperationCount = 0; // a tenth of the blocks, at least one
    std::int32_t randomLineBlockCount = 0; // what the random phase's message names (may be 0)
    DWORD sequentialFlags = 0;
    DWORD randomFlags = 0;
    bool flush = false;
    bool randomReadWrite = true;
    DepthSettings depth; // classic: the one timed loop; otherwise the engine at depth

    // Bytes the write phase leaves in the test file.
    std::uint64_t FileBytes() const { return PhaseBytes(TimedPhase::Write); }
    // Blocks or operations the phase performs.
    std::int32_t PhaseSteps(TimedPhase phase) const {
        return phase == TimedPhase::Random ? randomOperationCount : blockCount;
    }
    // Bytes the phase moves when it completes: whole blocks only, so less than the test size
    // when the block size does not divide it.
    std::uint64_t PhaseBytes(TimedPhase phase) const {
        return static_cast<std::uint64_t>(PhaseSteps(phase)) *
               static_cast<std::uint64_t>(blockSizeBytes);
    }
    // Bytes the three phases move in all.
    std::uint64_t MovedBytes() const {
        return PhaseBytes(TimedPhase::Write) + PhaseBytes(TimedPhase::Read) +
               PhaseBytes(TimedPhase::Random);
    }
    // The test size was raised to hold one block.
    bool TestSizeRaised(std::int32_t testSizeMB) const { return testSizeKB != testSizeMB * 1024; }
};

CacheOptions CacheOptionsOf(CacheMode mode, bool optimise);

// The plan of sizes that CheckSizes accepts (testSizeMB of at least 1); nullopt otherwise.
std::optional<RunPlan> PlanRun(const RunSettings& settings);
// The counts and flags for a test size already settled in KB (at least the block size), with the
// options of the settings; its sizes in MB are not read.
RunPlan PlanPhases(std::int32_t testSizeKB, std::int32_t blockSizeKB, const RunSettings& options);
