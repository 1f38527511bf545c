/*
 * Fills in the job that describes one phase at depth from the run's plan. What the phases share is
 * set first, then each case sets only what sets it apart. The depth and the read/write choice come
 * from the arguments, not from the plan's own fields, so a caller can differ from the plan.
 */
#include "engine/depth_phase.h"

DepthJob RunPhaseJob(TimedPhase phase, const RunPlan& plan, DepthSettings depth, bool readWrite,
                     const char* writeData, std::uint64_t seed) {
    DepthJob job;
    job.phase = phase;
    job.blockSizeBytes = plan.blockSizeBytes;
    job.fileBlocks = static_cast<std::uint64_t>(plan.blockCount);
    job.depth = depth;
    job.writeData = writeData;
    job.seed = seed;
    switch (phase) {
    case TimedPhase::Write:
        job.transfer = TransferKind::Write;
        job.operationCount = job.fileBlocks;
        job.openFlags = plan.sequentialFlags;
        job.create = true;
        job.flush = plan.flush;
        break;
    // Transfer, access, create and flush keep the defaults of DepthJob here, so changing those
    // defaults changes this phase.
    case TimedPhase::Read:
        job.operationCount = job.fileBlocks;
        job.openFlags = plan.sequentialFlags;
        break;
    case TimedPhase::Random:
        job.access = AccessPattern::Random;
        job.transfer = readWrite ? TransferKind::ReadWrite : TransferKind::Read;
        // The same first tenth the classic loop draws from: as many blocks as it has operations.
        job.regionBlocks = static_cast<std::uint64_t>(plan.randomOperationCount);
        job.operationCount = static_cast<std::uint64_t>(plan.randomOperationCount);
        job.openFlags = plan.randomFlags;
        break;
    }
    return job;
}
