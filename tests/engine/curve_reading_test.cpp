// The reading of a long write's curve: plateaus, falls and stalls found on noisy 100 ms samples
// as the engine takes them, and the sentence that says them.
#include "engine/curve_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr std::uint64_t kMB = 1048576;

// A stretch of the simulated disk: this many MB at this speed.
struct Leg {
    double mb;
    double mbPerSecond;
};

// A pause of the disk before the block that starts at this many MB.
struct Pause {
    double atMB;
    std::uint32_t ms;
};

// Samples as the engine takes them: 1 MiB blocks, each taking its leg's time with a random
// spread of +-noise, and a point at the first block end in each 100 ms.
std::vector<PhaseSample> Simulate(const std::vector<Leg>& legs, double noise,
                                  const std::vector<Pause>& pauses = {}, std::uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(1 - noise, 1 + noise);
    std::vector<PhaseSample> samples;
    double ms = 0;
    std::uint64_t bytes = 0;
    std::uint32_t nextSampleMs = 100;
    std::size_t pause = 0;
    for (const Leg& leg : legs) {
        const auto blocks = static_cast<std::uint64_t>(leg.mb);
        for (std::uint64_t b = 0; b < blocks; ++b) {
            if (pause < pauses.size() && static_cast<double>(bytes) >= pauses[pause].atMB * kMB)
                ms += pauses[pause++].ms;
            ms += 1000.0 / leg.mbPerSecond * spread(random);
            bytes += kMB;
            const auto elapsedMs = static_cast<std::uint32_t>(ms);
            if (elapsedMs >= nextSampleMs) {
                samples.push_back({elapsedMs, bytes});
                nextSampleMs = elapsedMs - elapsedMs % 100 + 100;
            }
        }
    }
    samples.push_back({static_cast<std::uint32_t>(ms) + 1, bytes});
    return samples;
}

void ExpectNear(double actual, double expected, double share, const char* what) {
    EXPECT_NEAR(actual, expected, expected * share) << what;
}

TEST(CurveReading, OneFallIsFoundWhereTheSpeedDropped) {
    const CurveReading reading = ReadCurve(Simulate({{2000, 400}, {1000, 100}}, 0.3));
    ASSERT_EQ(reading.plateaus.size(), 2u);
    ASSERT_EQ(reading.falls.size(), 1u);
    ExpectNear(static_cast<double>(reading.falls[0].atBytes), 2000.0 * kMB, 0.02, "fall");
    ExpectNear(reading.plateaus[0].mbPerSecond, 400, 0.05, "first plateau");
    ExpectNear(reading.plateaus[1].mbPerSecond, 100, 0.05, "second plateau");
    EXPECT_TRUE(reading.stalls.empty());
    EXPECT_EQ(reading.plateaus[0].endBytes, reading.plateaus[1].startBytes);
    EXPECT_EQ(reading.plateaus.back().endBytes, 3000 * kMB);
    const std::string sentence = CurveSentence(reading, std::nullopt);
    EXPECT_EQ(sentence, "fast for " + CurveAmountText(reading.falls[0].atBytes) + " at " +
                            CurveSpeedText(reading.plateaus[0].mbPerSecond) + ", then " +
                            CurveSpeedText(reading.plateaus[1].mbPerSecond) + " (" +
                            std::to_string(std::lround(reading.plateaus[1].mbPerSecond /
                                                       reading.plateaus[0].mbPerSecond * 100)) +
                            " % of the start)");
    EXPECT_NE(sentence.find("(25 % of the start)"), std::string::npos) << sentence;
}

TEST(CurveReading, TwoFallsAreBothNamed) {
    const CurveReading reading =
        ReadCurve(Simulate({{12000, 1500}, {5000, 500}, {1200, 120}}, 0.3));
    ASSERT_EQ(reading.falls.size(), 2u);
    ExpectNear(static_cast<double>(reading.falls[0].atBytes), 12000.0 * kMB, 0.03, "first fall");
    ExpectNear(static_cast<double>(reading.falls[1].atBytes), 17000.0 * kMB, 0.03, "second fall");
    ExpectNear(reading.falls[0].fromMBPerSecond, 1500, 0.05, "start");
    ExpectNear(reading.falls[1].fromMBPerSecond, 500, 0.05, "middle");
    ExpectNear(reading.falls[1].toMBPerSecond, 120, 0.05, "end");
    const std::string sentence = CurveSentence(reading, std::nullopt);
    EXPECT_EQ(sentence.find("fast for 11."), 0u) << sentence;
    EXPECT_NE(sentence.find(" after " + CurveAmountText(reading.falls[1].atBytes)),
              std::string::npos)
        << sentence;
}

// Ordinary noise of every kind: a wide spread of each block's time, and a slow or fast second
// now and then. None of it is a fall.
struct NoisyCase {
    const char* name;
    double noise;
    std::uint32_t seed;
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const NoisyCase& c, std::ostream* os) {
    *os << c.name;
}

class SteadyCurve : public testing::TestWithParam<NoisyCase> {};

TEST_P(SteadyCurve, NoFallIsNamed) {
    const NoisyCase& noisy = GetParam();
    // Seconds of a fifth less and a fifth more between the steady stretches.
    const CurveReading reading =
        ReadCurve(Simulate({{1500, 480}, {300, 400}, {1500, 480}, {500, 560}, {1500, 480}},
                           noisy.noise, {}, noisy.seed));
    EXPECT_TRUE(reading.falls.empty());
    ASSERT_EQ(reading.plateaus.size(), 1u);
    ExpectNear(reading.plateaus[0].mbPerSecond, 480, 0.05, "level");
    EXPECT_EQ(CurveSentence(reading, std::nullopt),
              "steady: " + CurveSpeedText(reading.plateaus[0].mbPerSecond) + " throughout");
}

INSTANTIATE_TEST_SUITE_P(Noise, SteadyCurve,
                         testing::Values(NoisyCase{"Calm", 0.05, 1}, NoisyCase{"Rough", 0.4, 2},
                                         NoisyCase{"Rougher", 0.6, 3},
                                         NoisyCase{"RoughOtherDraw", 0.6, 4}),
                         [](const testing::TestParamInfo<NoisyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CurveReading, StallsAreCountedWithTheLongestAndDoNotSplitThePlateau) {
    const CurveReading reading = ReadCurve(
        Simulate({{3000, 300}}, 0.3, {{500, 1500}, {1200, 4200}, {2000, 600}, {2500, 1100}}));
    ASSERT_EQ(reading.stalls.size(), 3u) << "the 600 ms pause is no stall";
    EXPECT_NEAR(reading.stalls[1].lengthMs, 4200, 200);
    ExpectNear(static_cast<double>(reading.stalls[1].atBytes), 1200.0 * kMB, 0.03, "where");
    EXPECT_TRUE(reading.falls.empty());
    ASSERT_EQ(reading.plateaus.size(), 1u);
    ExpectNear(reading.plateaus[0].mbPerSecond, 300, 0.05, "the speed outside the stalls");
    const std::string sentence = CurveSentence(reading, 64.0);
    EXPECT_EQ(sentence.find("steady: " + CurveSpeedText(reading.plateaus[0].mbPerSecond) +
                            " throughout; 3 stalls, the longest 4."),
              0u)
        << sentence;
    EXPECT_TRUE(sentence.ends_with(" s; highest temperature 64 \u00B0C")) << sentence;
}

TEST(CurveReading, AStallBeforeAFallIsStillAStallAndTheFallStillAFall) {
    const CurveReading reading =
        ReadCurve(Simulate({{1500, 400}, {1500, 80}}, 0.3, {{1500, 3000}}));
    ASSERT_EQ(reading.stalls.size(), 1u);
    ASSERT_EQ(reading.falls.size(), 1u);
    ExpectNear(static_cast<double>(reading.falls[0].atBytes), 1500.0 * kMB, 0.03, "fall");
    ExpectNear(reading.falls[0].toMBPerSecond, 80, 0.05, "after");
    EXPECT_NE(CurveSentence(reading, std::nullopt).find("; 1 stall of "), std::string::npos);
}

// A fall to a twentieth of the start is a plateau of its own, not a stall that lasts for ever.
TEST(CurveReading, AFallToAFewPercentIsNoStall) {
    const CurveReading reading = ReadCurve(Simulate({{8000, 2000}, {400, 80}}, 0.3));
    EXPECT_TRUE(reading.stalls.empty());
    ASSERT_EQ(reading.falls.size(), 1u);
    ExpectNear(reading.falls[0].toMBPerSecond, 80, 0.05, "after");
}

TEST(CurveReading, ASlowFirstSecondIsNeitherTheStartNorAFall) {
    // Half a second at a tenth and a second at half speed before the disk gets going.
    const CurveReading reading =
        ReadCurve(Simulate({{25, 50}, {250, 250}, {3000, 500}, {1000, 130}}, 0.2));
    ASSERT_EQ(reading.falls.size(), 1u);
    ExpectNear(reading.plateaus[0].mbPerSecond, 500, 0.05, "the start is the fast plateau");
    ExpectNear(static_cast<double>(reading.falls[0].atBytes), 3275.0 * kMB, 0.03, "fall");
}

TEST(CurveReading, AStartSlowForLongIsSaidAsSuchAndIsNoFall) {
    const CurveReading reading = ReadCurve(Simulate({{500, 50}, {3000, 400}}, 0.3));
    EXPECT_TRUE(reading.falls.empty());
    ASSERT_EQ(reading.plateaus.size(), 2u);
    const std::string sentence = CurveSentence(reading, std::nullopt);
    EXPECT_EQ(sentence.find("slow for " + CurveAmountText(reading.plateaus[0].endBytes) + " at "),
              0u)
        << sentence;
    EXPECT_EQ(sentence.find("of the start"), std::string::npos) << sentence;
}

TEST(CurveReading, EmptyAndTinyCurves) {
    EXPECT_TRUE(ReadCurve({}).plateaus.empty());
    EXPECT_EQ(CurveSentence(ReadCurve({}), std::nullopt), "no data written");
    const CurveReading one = ReadCurve({{40, 4 * kMB}});
    ASSERT_EQ(one.plateaus.size(), 1u);
    EXPECT_NEAR(one.plateaus[0].mbPerSecond, 100, 0.01);
    EXPECT_TRUE(one.falls.empty());
}

struct TextCase {
    std::uint64_t bytes;
    const char* text;
};

TEST(CurveReading, AmountsAndSpeedsAsTheSentencePrintsThem) {
    for (const TextCase& c : {TextCase{200 * kMB, "200 MB"}, TextCase{1023 * kMB, "1023 MB"},
                              TextCase{1024 * kMB, "1.0 GB"}, TextCase{43110 * kMB, "42.1 GB"},
                              TextCase{180 * 1024 * kMB, "180 GB"}})
        EXPECT_EQ(CurveAmountText(c.bytes), c.text);
    EXPECT_EQ(CurveSpeedText(8.04), "8.0 MB/s");
    EXPECT_EQ(CurveSpeedText(482.4), "482 MB/s");
    EXPECT_EQ(CurveSpeedText(2110), "2110 MB/s");
}

} // namespace
