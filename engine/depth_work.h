#pragma once
// What the I/O threads of a phase at depth share: the job, the open file, the slice each
// logical thread owns, the first failure and the halt it causes, and per issuing thread its
// counters and latency histogram. Internal to the engine at depth.

#include "engine/depth_phase.h"
#include "engine/latency_histogram.h"
#include "platform/file_api.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// One logical thread's share: a contiguous run of blocks for the sequential phases, a number of
// operations for every phase. Its issuers claim operation numbers in order.
struct DepthSlice {
    std::uint64_t firstBlock = 0;
    std::uint64_t blockCount = 0;
    std::uint64_t operationCount = 0; // kUnlimited when a duration ends the phase
    std::atomic<std::uint64_t> claimed{0};
    std::vector<char*> readBuffers; // the slice's transfer buffers for reads (never empty)

    static constexpr std::uint64_t kUnlimited = ~std::uint64_t{0};
};

// An issuing thread's figures: stored by it (no locked instruction per operation), summed by
// the phase's own thread for progress, and its histogram read only after the join.
struct alignas(64) IssuerTally {
    std::atomic<std::uint64_t> operations{0};
    std::atomic<std::uint64_t> bytes{0};
    LatencyHistogram latency;
};

// Where one issuer's operations go: the next block of its slice in order, or a uniform draw
// among the region's blocks from a generator that reaches each of them.
class PositionSource {
public:
    PositionSource(const DepthJob& job, const DepthSlice& slice, std::uint64_t issuerSeed);
    std::uint64_t BlockOf(std::uint64_t operation) {
        if (!random_) return firstBlock_ + operation % blockCount_;
        return draw_(engine_);
    }

private:
    bool random_;
    std::uint64_t firstBlock_;
    std::uint64_t blockCount_;
    std::mt19937_64 engine_;
    std::uniform_int_distribution<std::uint64_t> draw_;
};

class DepthWork {
public:
    DepthWork(const DepthJob& job, HANDLE file, const StopRequest& stop, std::uint64_t startNs,
              unsigned issuerCount);

    const DepthJob& job;
    HANDLE file;
    std::uint32_t blockBytes;

    DepthSlice& Slice(unsigned index) { return slices_[index]; }
    unsigned SliceCount() const { return sliceCount_; }
    IssuerTally& Tally(unsigned issuer) { return tallies_[issuer]; }
    unsigned IssuerCount() const { return issuerCount_; }

    // Whether to stop issuing: a failure, the stop request or the end of the duration.
    bool ShouldHalt(std::uint64_t nowNs) const {
        return halt_.load(std::memory_order_relaxed) || stop_.Requested() ||
               (deadlineNs_ != 0 && nowNs >= deadlineNs_);
    }
    bool StopRequested() const { return stop_.Requested(); }
    // The next operation of the slice, or false when it has none left.
    static bool Claim(DepthSlice& slice, std::uint64_t* operation) {
        if (slice.operationCount == 0) return false;
        const std::uint64_t claimed = slice.claimed.fetch_add(1, std::memory_order_relaxed);
        if (claimed >= slice.operationCount) return false;
        *operation = claimed;
        return true;
    }
    bool IsWrite(std::uint64_t operation) const {
        return job.transfer == TransferKind::Write ||
               (job.transfer == TransferKind::ReadWrite && operation % 2 == 0);
    }

    // The first failure wins; every issuer halts.
    void Fail(DWORD error, bool writing);
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    DWORD FailureError() const { return failureError_; }
    bool FailureWriting() const { return failureWriting_; }

private:
    const StopRequest& stop_;
    std::uint64_t deadlineNs_;
    unsigned sliceCount_;
    unsigned issuerCount_;
    std::unique_ptr<DepthSlice[]> slices_;
    std::unique_ptr<IssuerTally[]> tallies_;
    std::atomic<bool> halt_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> failureTaken_{false};
    DWORD failureError_ = 0;
    bool failureWriting_ = false;
};

class UringQueue;

// The issuers: one ring per slice, or one synchronous thread per operation in flight.
// Each returns when it has nothing left to issue and nothing in flight: whatever ended it (the
// end, a failure, a refused submission, a stop), the kernel holds none of the slice's buffers.
// The ring is the caller's, unopened: the issuer opens it for the slice's buffers.
void RunUringIssuer(DepthWork& work, unsigned slice, UringQueue& queue);
void RunSyncIssuer(DepthWork& work, unsigned slice, unsigned issuer, unsigned indexInSlice);
