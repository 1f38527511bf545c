/*
 * Turns a profile's figure and a direction into the two things a run needs: the name people read
 * and the job that measures it. Both are built from their arguments alone, so the same figure and
 * direction give the same name every time.
 */
#include "engine/profile_figures.h"

std::string ProfileFigureName(const ProfileFigure& figure, TransferKind transfer) {
    // Whole mebibytes are named in M and the rest in K: 1024 becomes "1M", 4 becomes "4K" and 1536
    // stays "1536K".
    const std::string size = figure.blockSizeKB % 1024 == 0
                                 ? std::to_string(figure.blockSizeKB / 1024) + "M"
                                 : std::to_string(figure.blockSizeKB) + "K";
    return std::string(figure.access == AccessPattern::Sequential ? "seq " : "rnd ") + size + " Q" +
           std::to_string(figure.depth.depth) + "T" + std::to_string(figure.depth.threads) +
           (transfer == TransferKind::Write ? " write" : " read");
}

DepthJob ProfileJob(const ProfileFigure& figure, TransferKind transfer, std::uint64_t fileBytes,
                    std::uint32_t durationMs, DWORD openFlags, const char* writeData,
                    std::uint64_t seed) {
    DepthJob job;
    const bool sequential = figure.access == AccessPattern::Sequential;
    // Random figures share one phase for both directions; job.transfer tells them apart.
    job.phase = sequential ? (transfer == TransferKind::Read ? TimedPhase::Read : TimedPhase::Write)
                           : TimedPhase::Random;
    job.access = figure.access;
    job.transfer = transfer;
    job.blockSizeBytes = figure.blockSizeKB * 1024;
    // Needs blockSizeBytes set above and not zero. The division drops a partial last block; a 1
    // GiB file has 1024 blocks of 1 MiB or 262144 of 4 KiB.
    job.fileBlocks = fileBytes / static_cast<std::uint64_t>(job.blockSizeBytes);
    job.regionBlocks = job.fileBlocks; // a profile's random figures span the whole file
    job.durationMs = durationMs;
    job.depth = figure.depth;
    job.openFlags = openFlags;
    job.writeData = writeData;
    job.seed = seed;
    return job;
}
