/*
 * Divides a phase's blocks and operations into one slice per logical thread before the issuers
 * start, and keeps the first failure for the phase's own thread to report.
 */
#include "engine/depth_work.h"

// An empty slice counts as one block so that BlockOf never divides by zero. The draw includes both
// ends, hence the minus one.
PositionSource::PositionSource(const DepthJob& job, const DepthSlice& slice,
                               std::uint64_t issuerSeed)
    : random_(job.access == AccessPattern::Random), firstBlock_(slice.firstBlock),
      blockCount_(slice.blockCount == 0 ? 1 : slice.blockCount), engine_(issuerSeed),
      draw_(0, job.regionBlocks == 0 ? 0 : job.regionBlocks - 1) {}

DepthWork::DepthWork(const DepthJob& job, HANDLE file, const StopRequest& stop,
                     std::uint64_t startNs, unsigned issuerCount)
    : job(job), file(file), blockBytes(static_cast<std::uint32_t>(job.blockSizeBytes)), stop_(stop),
      deadlineNs_(job.durationMs == 0 ? 0 : startNs + std::uint64_t{job.durationMs} * 1'000'000u),
      sliceCount_(static_cast<unsigned>(job.depth.threads)), issuerCount_(issuerCount),
      slices_(std::make_unique<DepthSlice[]>(sliceCount_)),
      tallies_(std::make_unique<IssuerTally[]>(issuerCount)) {
    const bool sequential = job.access == AccessPattern::Sequential;
    const std::uint64_t perSliceBlocks = job.fileBlocks / sliceCount_;
    const std::uint64_t extraBlocks = job.fileBlocks % sliceCount_;
    const std::uint64_t perSliceOperations = job.operationCount / sliceCount_;
    const std::uint64_t extraOperations = job.operationCount % sliceCount_;
    std::uint64_t nextBlock = 0;
    for (unsigned i = 0; i < sliceCount_; ++i) {
        DepthSlice& slice = slices_[i];
        // The first slices take one block more when the threads do not divide the file.
        slice.firstBlock = nextBlock;
        // 10 blocks on 4 threads give slices of 3, 3, 2 and 2, starting at 0, 3, 6 and 8.
        slice.blockCount = perSliceBlocks + (i < extraBlocks ? 1 : 0);
        nextBlock += slice.blockCount;
        if (job.durationMs != 0)
            slice.operationCount = sequential && slice.blockCount == 0 ? 0 : DepthSlice::kUnlimited;
        else if (sequential)
            slice.operationCount = slice.blockCount; // each block of the slice once
        else
            slice.operationCount = perSliceOperations + (i < extraOperations ? 1 : 0);
    }
}

void DepthWork::Fail(DWORD error, bool writing) {
    // The exchange lets one thread alone write the two plain fields.
    if (!failureTaken_.exchange(true)) {
        failureError_ = error;
        failureWriting_ = writing;
        // Stored after both fields: the release pairs with the acquire in Failed(), so whoever
        // sees true also sees the error.
        failed_.store(true, std::memory_order_release);
    }
    halt_.store(true, std::memory_order_relaxed);
}
