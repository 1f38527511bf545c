// The latency histogram: percentiles of fixture sets with known answers, within 1 %, at the
// edges of its range (1 µs, a minute), for one sample and for all-equal samples, and merged.
#include "engine/latency_histogram.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kRelativeError = 0.01;
constexpr std::uint64_t kUs = 1000;
constexpr std::uint64_t kMs = 1000 * kUs;
constexpr std::uint64_t kMinuteNs = 60'000 * kMs;

void ExpectNear(double actualUs, double expectedUs, const char* what) {
    EXPECT_NEAR(actualUs, expectedUs, expectedUs * kRelativeError) << what;
}

struct FixtureSet {
    const char* name;
    std::function<void(LatencyHistogram&)> fill;
    LatencySummary expected; // the exact figures of the set, in µs
};

void PrintTo(const FixtureSet& set, std::ostream* os) {
    *os << set.name;
}

class HistogramFixtures : public testing::TestWithParam<FixtureSet> {};

TEST_P(HistogramFixtures, PercentilesWithinOnePercent) {
    const FixtureSet& set = GetParam();
    LatencyHistogram histogram;
    set.fill(histogram);
    const LatencySummary summary = histogram.Summary();
    EXPECT_EQ(summary.count, set.expected.count);
    ExpectNear(summary.meanUs, set.expected.meanUs, "mean");
    ExpectNear(summary.p50Us, set.expected.p50Us, "p50");
    ExpectNear(summary.p90Us, set.expected.p90Us, "p90");
    ExpectNear(summary.p99Us, set.expected.p99Us, "p99");
    ExpectNear(summary.p999Us, set.expected.p999Us, "p99.9");
    ExpectNear(summary.p9999Us, set.expected.p9999Us, "p99.99");
    // The maximum is kept exactly.
    EXPECT_DOUBLE_EQ(summary.maxUs, set.expected.maxUs);
}

// 1, 2, ... 10000 µs once each: the p-th percentile is p x 10000 µs.
void OneToTenThousandUs(LatencyHistogram& histogram) {
    for (std::uint64_t us = 1; us <= 10000; ++us)
        histogram.Add(us * kUs);
}

// A slow tail: 99 % at 100 µs, 0.9 % at 1 ms, 0.09 % at 20 ms, 0.01 % at 1.25 s.
void SlowTail(LatencyHistogram& histogram) {
    for (int i = 0; i < 99000; ++i)
        histogram.Add(100 * kUs);
    for (int i = 0; i < 900; ++i)
        histogram.Add(1 * kMs);
    for (int i = 0; i < 90; ++i)
        histogram.Add(20 * kMs);
    for (int i = 0; i < 10; ++i)
        histogram.Add(1250 * kMs);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, HistogramFixtures,
    testing::Values(FixtureSet{"OneSampleOfOneMicrosecond",
                               [](LatencyHistogram& h) { h.Add(kUs); },
                               {1, 1, 1, 1, 1, 1, 1, 1}},
                    FixtureSet{"OneSampleOfAMinute",
                               [](LatencyHistogram& h) { h.Add(kMinuteNs); },
                               {1, 60e6, 60e6, 60e6, 60e6, 60e6, 60e6, 60e6}},
                    FixtureSet{"AllEqualAtOneMicrosecond",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 5000; ++i)
                                       h.Add(kUs);
                               },
                               {5000, 1, 1, 1, 1, 1, 1, 1}},
                    FixtureSet{"AllEqualAtAMinute",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 5000; ++i)
                                       h.Add(kMinuteNs);
                               },
                               {5000, 60e6, 60e6, 60e6, 60e6, 60e6, 60e6, 60e6}},
                    FixtureSet{"AllEqualBetweenBucketEdges",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 777; ++i)
                                       h.Add(61'234);
                               },
                               {777, 61.234, 61.234, 61.234, 61.234, 61.234, 61.234, 61.234}},
                    FixtureSet{"OneToTenThousandMicroseconds",
                               OneToTenThousandUs,
                               {10000, 5000.5, 5000, 9000, 9900, 9990, 9999, 10000}},
                    FixtureSet{
                        "SlowTail", SlowTail, {100000, 251, 100, 100, 100, 1000, 20000, 1250000}},
                    FixtureSet{"MicrosecondAndMinute",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 9999; ++i)
                                       h.Add(kUs);
                                   h.Add(kMinuteNs);
                               },
                               {10000, 6000.9999, 1, 1, 1, 1, 1, 60e6}}),
    [](const testing::TestParamInfo<FixtureSet>& info) { return std::string(info.param.name); });

// Every value from 1 µs to a minute reads back within 1 %: a sweep of single values, 1 % apart.
TEST(LatencyHistogram, EveryValueFromAMicrosecondToAMinuteWithinOnePercent) {
    for (double valueNs = 1000; valueNs <= static_cast<double>(kMinuteNs); valueNs *= 1.0037) {
        LatencyHistogram histogram;
        const auto value = static_cast<std::uint64_t>(valueNs);
        // With a smaller and a larger value beside it, the median is the bucket's middle read
        // as it is, not the exact value kept as a minimum or maximum.
        histogram.Add(1);
        histogram.Add(value);
        histogram.Add(LatencyHistogram::kLargestNs);
        const double read = histogram.PercentileNs(0.5);
        ASSERT_NEAR(read, static_cast<double>(value), static_cast<double>(value) * kRelativeError)
            << value << " ns";
        // And the bucket of the value holds it.
        const std::size_t bucket = LatencyHistogram::BucketOf(value);
        ASSERT_LE(LatencyHistogram::BucketLowNs(bucket), value);
        ASSERT_GE(LatencyHistogram::BucketHighNs(bucket), value);
        ASSERT_LE(static_cast<double>(LatencyHistogram::BucketHighNs(bucket) -
                                      LatencyHistogram::BucketLowNs(bucket)),
                  static_cast<double>(value) * 2 * kRelativeError);
    }
}

TEST(LatencyHistogram, BucketsFollowEachOtherWithoutGapOrOverlap) {
    for (std::size_t bucket = 1; bucket < LatencyHistogram::kBucketCount; ++bucket)
        ASSERT_EQ(LatencyHistogram::BucketLowNs(bucket),
                  LatencyHistogram::BucketHighNs(bucket - 1) + 1)
            << bucket;
    EXPECT_EQ(LatencyHistogram::BucketHighNs(LatencyHistogram::kBucketCount - 1),
              LatencyHistogram::kLargestNs);
}

TEST(LatencyHistogram, ValuesBeyondItsRangeKeepTheirMaximumExactly) {
    LatencyHistogram histogram;
    histogram.Add(kUs);
    histogram.Add(3 * kMinuteNs);
    EXPECT_EQ(histogram.MaxNs(), 3 * kMinuteNs);
    EXPECT_DOUBLE_EQ(histogram.PercentileNs(1.0), static_cast<double>(3 * kMinuteNs));
    EXPECT_DOUBLE_EQ(histogram.MeanNs(), (kUs + 3.0 * kMinuteNs) / 2);
}

TEST(LatencyHistogram, EmptyHasNoFigures) {
    const LatencySummary summary = LatencyHistogram().Summary();
    EXPECT_EQ(summary.count, 0u);
    EXPECT_EQ(summary.p50Us, 0.0);
    EXPECT_EQ(summary.maxUs, 0.0);
}

// Threads fill their own and the phase merges them: the merge reads as one histogram would.
TEST(LatencyHistogram, MergedThreadsReadAsOne) {
    LatencyHistogram whole;
    std::vector<LatencyHistogram> parts(4);
    for (std::uint64_t i = 0; i < 40000; ++i) {
        const std::uint64_t valueNs = 500 + (i * 7919) % 3'000'000; // 0.5 µs to 3 ms, spread
        whole.Add(valueNs);
        parts[i % parts.size()].Add(valueNs);
    }
    LatencyHistogram merged;
    for (const LatencyHistogram& part : parts)
        merged.Merge(part);
    EXPECT_EQ(merged.Count(), whole.Count());
    EXPECT_EQ(merged.MaxNs(), whole.MaxNs());
    EXPECT_EQ(merged.MinNs(), whole.MinNs());
    for (double fraction : {0.5, 0.9, 0.99, 0.999, 0.9999})
        EXPECT_DOUBLE_EQ(merged.PercentileNs(fraction), whole.PercentileNs(fraction)) << fraction;
    EXPECT_DOUBLE_EQ(merged.MeanNs(), whole.MeanNs());
}

} // namespace
