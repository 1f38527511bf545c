#pragma once
// The latencies of one thread's operations in a fixed-size log-linear histogram: exact below
// 256 ns, then 128 buckets to each power of two, so that any value from 1 µs to a minute reads
// back within 0.4 % (a bucket's middle is at most half its width away; 1 % is what we promise).
// Adding is a few instructions and never allocates; each thread fills its own and the phase
// merges them when it ends. No per-operation list is kept.

#include "engine/latency_summary.h"

#include <array>
#include <cstdint>
#include <optional>

class LatencyHistogram {
public:
    static constexpr int kExactBits = 8;                                 // 0..255 ns exactly
    static constexpr std::uint64_t kSubBuckets = 1u << (kExactBits - 1); // per power of two
    static constexpr int kTopBit = 36;                                   // 2^36 ns: 68.7 s
    static constexpr std::uint64_t kLargestNs = (std::uint64_t{1} << kTopBit) - 1;
    static constexpr std::size_t kBucketCount =
        (1u << kExactBits) + (kTopBit - kExactBits) * kSubBuckets;

    // Values above kLargestNs count as kLargestNs; the maximum keeps its own exact value.
    void Add(std::uint64_t latencyNs) {
        ++counts_[BucketOf(latencyNs)];
        ++count_;
        sumNs_ += latencyNs;
        if (latencyNs > maxNs_) maxNs_ = latencyNs;
        if (latencyNs < minNs_) minNs_ = latencyNs;
    }
    void Merge(const LatencyHistogram& other);
    void Clear();

    std::uint64_t Count() const { return count_; }
    std::uint64_t MaxNs() const { return maxNs_; }
    std::uint64_t MinNs() const { return count_ ? minNs_ : 0; }
    double MeanNs() const { return count_ ? static_cast<double>(sumNs_) / count_ : 0.0; }
    // The value at or below which the fraction (0..1] of the values fall: the middle of the bucket
    // that holds the rank-th smallest (rank = ceil(fraction x count)), kept within the smallest
    // and largest values seen. 0 when empty.
    double PercentileNs(double fraction) const;
    // The same where the count supports it: none where the rank would be the count itself, the
    // largest sample, which says nothing the maximum does not.
    std::optional<double> SupportedPercentileNs(double fraction) const;
    // ceil(fraction x count), at least 1.
    static std::uint64_t RankOf(double fraction, std::uint64_t count);

    LatencySummary Summary() const;

    static std::size_t BucketOf(std::uint64_t valueNs) {
        if (valueNs > kLargestNs) valueNs = kLargestNs;
        if (valueNs < (1u << kExactBits)) return static_cast<std::size_t>(valueNs);
        const int topBit = 63 - __builtin_clzll(valueNs); // kExactBits..kTopBit-1
        const int shift = topBit - (kExactBits - 1);
        const std::uint64_t sub = (valueNs >> shift) - kSubBuckets; // 0..kSubBuckets-1
        return (1u << kExactBits) + static_cast<std::size_t>(topBit - kExactBits) * kSubBuckets +
               static_cast<std::size_t>(sub);
    }
    // The smallest and largest value of a bucket.
    static std::uint64_t BucketLowNs(std::size_t bucket);
    static std::uint64_t BucketHighNs(std::size_t bucket);

private:
    std::array<std::uint64_t, kBucketCount> counts_{};
    std::uint64_t count_ = 0;
    std::uint64_t sumNs_ = 0;
    std::uint64_t maxNs_ = 0;
    std::uint64_t minNs_ = UINT64_MAX;
};
