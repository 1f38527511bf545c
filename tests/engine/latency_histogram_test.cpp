// The latency histogram: percentiles of fixture sets with known answers, within 1 %, at the
// edges of its range (1 µs, a minute), for one sample and for all-equal samples, and merged.
#include "engine/latency_histogram.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kRelativeError = 0.01;
constexpr std::uint64_t kUs = 1000;
constexpr std::uint64_t kMs = 1000 * kUs;
constexpr std::uint64_t kMinuteNs = 60'000 * kMs;
constexpr std::nullopt_t kNone = std::nullopt;

void ExpectNear(double actualUs, double expectedUs, const char* what) {
    EXPECT_NEAR(actualUs, expectedUs, expectedUs * kRelativeError) << what;
}

// A percentile the count does not support is none, and one it does is within 1 %.
void ExpectNear(const std::optional<double>& actualUs, const std::optional<double>& expectedUs,
                const char* what) {
    ASSERT_EQ(actualUs.has_value(), expectedUs.has_value()) << what;
    if (expectedUs) ExpectNear(*actualUs, *expectedUs, what);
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
                               {1, 1, kNone, kNone, kNone, kNone, kNone, 1}},
                    FixtureSet{"OneSampleOfAMinute",
                               [](LatencyHistogram& h) { h.Add(kMinuteNs); },
                               {1, 60e6, kNone, kNone, kNone, kNone, kNone, 60e6}},
                    FixtureSet{"AllEqualAtOneMicrosecond",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 5000; ++i)
                                       h.Add(kUs);
                               },
                               {5000, 1, 1, 1, 1, 1, kNone, 1}},
                    FixtureSet{"AllEqualAtAMinute",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 5000; ++i)
                                       h.Add(kMinuteNs);
                               },
                               {5000, 60e6, 60e6, 60e6, 60e6, 60e6, kNone, 60e6}},
                    FixtureSet{"AllEqualBetweenBucketEdges",
                               [](LatencyHistogram& h) {
                                   for (int i = 0; i < 777; ++i)
                                       h.Add(61'234);
                               },
                               {777, 61.234, 61.234, 61.234, 61.234, kNone, kNone, 61.234}},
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
    EXPECT_FALSE(summary.p50Us);
    EXPECT_FALSE(summary.p9999Us);
    EXPECT_EQ(summary.maxUs, 0.0);
}

// A percentile is given only where its rank, ceil(fraction x count), falls below the count:
// at the count it is the largest sample, which the maximum already says.
struct Support {
    std::uint64_t count;
    bool p99, p999, p9999;
};

void PrintTo(const Support& support, std::ostream* os) {
    *os << support.count << " operations";
}

class PercentileSupport : public testing::TestWithParam<Support> {};

TEST_P(PercentileSupport, GivesAPercentileOnlyWhereTheCountSupportsIt) {
    const Support& support = GetParam();
    LatencyHistogram histogram;
    // Each operation slower than the one before: the largest stands alone.
    for (std::uint64_t i = 1; i <= support.count; ++i)
        histogram.Add(i * kUs);
    const LatencySummary summary = histogram.Summary();
    EXPECT_EQ(summary.p99Us.has_value(), support.p99);
    EXPECT_EQ(summary.p999Us.has_value(), support.p999);
    EXPECT_EQ(summary.p9999Us.has_value(), support.p9999);
    EXPECT_DOUBLE_EQ(summary.maxUs, static_cast<double>(support.count));
    for (const std::optional<double>& given : {summary.p99Us, summary.p999Us, summary.p9999Us})
        if (given) {
            EXPECT_LT(*given, summary.maxUs) << "a percentile given is not the maximum";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PercentileSupport,
    testing::Values(Support{99, false, false, false}, Support{100, true, false, false},
                    Support{512, true, false, false}, Support{999, true, false, false},
                    Support{1000, true, true, false}, Support{9999, true, true, false},
                    Support{10000, true, true, true}));

// The tail of a long phase: p99.9 and p99.99 are where its slow operations are, apart from the
// one slowest.
TEST(LatencyHistogram, AHundredThousandOperationsHaveTheirTail) {
    LatencyHistogram histogram;
    for (int i = 0; i < 99'800; ++i)
        histogram.Add(100 * kUs);
    for (int i = 0; i < 100; ++i)
        histogram.Add(1 * kMs);
    for (int i = 0; i < 90; ++i)
        histogram.Add(2 * kMs);
    for (int i = 0; i < 9; ++i)
        histogram.Add(30 * kMs);
    histogram.Add(900 * kMs);
    const LatencySummary summary = histogram.Summary();
    ASSERT_TRUE(summary.p99Us && summary.p999Us && summary.p9999Us);
    ExpectNear(*summary.p99Us, 100.0, "p99");
    ExpectNear(*summary.p999Us, 1000.0, "p99.9");
    ExpectNear(*summary.p9999Us, 2000.0, "p99.99");
    EXPECT_DOUBLE_EQ(summary.maxUs, 900'000.0);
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
