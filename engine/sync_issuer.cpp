// The fallback where io_uring cannot be had: depth threads per slice, each with one synchronous
// operation at a time, timed around the call.
#include "engine/depth_work.h"
#include "platform/monotonic_clock.h"
#include "platform/positional_io.h"

// Claims operations from the slice one by one until the work halts, the slice has none left or a
// transfer fails.
void RunSyncIssuer(DepthWork& work, unsigned sliceIndex, unsigned issuer, unsigned indexInSlice) {
    DepthSlice& slice = work.Slice(sliceIndex);
    IssuerTally& tally = work.Tally(issuer);
    const std::uint32_t blockBytes = work.blockBytes;
    // Issuers share buffers when there are fewer of them: with 3 buffers, index 4 reads into
    // buffer 1.
    char* readBuffer = slice.readBuffers[indexInSlice % slice.readBuffers.size()];
    PositionSource positions(work.job, slice, work.job.seed * 1000003u + issuer);
    std::uint64_t operations = 0;
    std::uint64_t bytes = 0;
    std::uint64_t startNs = MonotonicNs();
    std::uint64_t operation = 0;
    // The halt is tested first, so a halted issuer claims no operation that it would not carry
    // out.
    while (!work.ShouldHalt(startNs) && DepthWork::Claim(slice, &operation)) {
        const bool writing = work.IsWrite(operation);
        const std::uint64_t offsetBytes = positions.BlockOf(operation) * blockBytes;
        DWORD movedBytes = 0;
        const BOOL moved =
            writing
                ? WriteFileAt(work.file, work.job.writeData, blockBytes, offsetBytes, &movedBytes)
                : ReadFileAt(work.file, readBuffer, blockBytes, offsetBytes, &movedBytes);
        const std::uint64_t endNs = MonotonicNs();
        // A short transfer counts as a failure with error 0, as the system gave no reason.
        if (!moved || movedBytes != blockBytes) {
            work.Fail(moved ? 0 : GetLastError(), writing);
            break;
        }
        tally.latency.Add(endNs - startNs);
        ++operations;
        bytes += blockBytes;
        // Running totals are stored, not added, so each tally must have a single writer.
        tally.operations.store(operations, std::memory_order_relaxed);
        tally.bytes.store(bytes, std::memory_order_relaxed);
        // One clock reading ends this operation and starts the next, so the bookkeeping between
        // them falls into the next latency.
        startNs = endNs;
    }
}
