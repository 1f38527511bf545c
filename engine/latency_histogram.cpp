/*
 * Counts latencies in buckets and turns the counts back into percentiles. BucketOf picks the
 * bucket, and BucketLowNs and BucketHighNs must stay its exact inverse. PercentileNs walks the
 * counts up to the wanted rank and answers with that bucket's middle; Summary asks through
 * SupportedPercentileNs, which withholds a percentile that would only repeat the maximum.
 */
#include "engine/latency_histogram.h"

#include <algorithm>
#include <cmath>

void LatencyHistogram::Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < kBucketCount; ++i)
        counts_[i] += other.counts_[i];
    count_ += other.count_;
    sumNs_ += other.sumNs_;
    maxNs_ = std::max(maxNs_, other.maxNs_);
    // An empty histogram holds UINT64_MAX here, so merging one in leaves the minimum alone.
    minNs_ = std::min(minNs_, other.minNs_);
}

void LatencyHistogram::Clear() {
    *this = LatencyHistogram();
}

std::uint64_t LatencyHistogram::BucketLowNs(std::size_t bucket) {
    if (bucket < (1u << kExactBits)) return bucket;
    // Bucket 300 has logBucket 44, shift 1 and sub 172, so it holds 344 to 345 ns; BucketOf sends
    // both values back to 300.
    const std::size_t logBucket = bucket - (1u << kExactBits);
    const int shift = static_cast<int>(logBucket / kSubBuckets) + 1;
    const std::uint64_t sub = kSubBuckets + logBucket % kSubBuckets;
    return sub << shift;
}

std::uint64_t LatencyHistogram::BucketHighNs(std::size_t bucket) {
    if (bucket < (1u << kExactBits)) return bucket;
    const std::size_t logBucket = bucket - (1u << kExactBits);
    const int shift = static_cast<int>(logBucket / kSubBuckets) + 1;
    return BucketLowNs(bucket) + (std::uint64_t{1} << shift) - 1;
}

std::uint64_t LatencyHistogram::RankOf(double fraction, std::uint64_t count) {
    // The small allowance keeps 0.9999 x 10000 at rank 9999, whatever the last bit of the
    // product.
    const double wanted =
        std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count) - 1e-6);
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(wanted), 1);
}

std::optional<double> LatencyHistogram::SupportedPercentileNs(double fraction) const {
    // With 1,000 samples p99.9 has rank 999 and is given; with 999 the rank is 999 too, the count
    // itself, so there is none. An empty histogram has rank 1 against count 0: also none.
    if (RankOf(fraction, count_) >= count_) return std::nullopt;
    return PercentileNs(fraction);
}

double LatencyHistogram::PercentileNs(double fraction) const {
    if (count_ == 0) return 0.0;
    const std::uint64_t rank = RankOf(fraction, count_);
    // The largest value, and values past the range, are kept exactly.
    if (rank >= count_ ||
        (counts_[kBucketCount - 1] != 0 && rank > count_ - counts_[kBucketCount - 1]))
        return static_cast<double>(maxNs_);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < kBucketCount; ++i) {
        seen += counts_[i];
        if (seen >= rank) {
            const double middle =
                (static_cast<double>(BucketLowNs(i)) + static_cast<double>(BucketHighNs(i))) / 2;
            // Two samples of 1,000 ns share the bucket 1,000 to 1,003, whose middle is 1,001.5;
            // the clamp brings the median back to 1,000.
            return std::clamp(middle, static_cast<double>(MinNs()), static_cast<double>(maxNs_));
        }
    }
    return static_cast<double>(maxNs_);
}

LatencySummary LatencyHistogram::Summary() const {
    constexpr double kNsPerUs = 1000.0;
    LatencySummary summary;
    summary.count = count_;
    summary.meanUs = MeanNs() / kNsPerUs;
    const auto inUs = [this](double fraction) -> std::optional<double> {
        const std::optional<double> ns = SupportedPercentileNs(fraction);
        if (!ns) return std::nullopt;
        return *ns / kNsPerUs;
    };
    summary.p50Us = inUs(0.50);
    summary.p90Us = inUs(0.90);
    summary.p99Us = inUs(0.99);
    summary.p999Us = inUs(0.999);
    summary.p9999Us = inUs(0.9999);
    summary.maxUs = static_cast<double>(maxNs_) / kNsPerUs;
    return summary;
}
