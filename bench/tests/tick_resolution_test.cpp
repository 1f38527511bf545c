// A phase that lasts only a few of Varnel's milliseconds cannot show a 3 % difference: the
// summary says which phases were that short, from the rounds' median times.
#include "bench/bench_report.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr std::uint64_t kPhaseBytes = 104857600; // 100 MB

// A round in which each of Varnel's phases moved 100 MB in the given milliseconds.
PairRecord RoundOf(const std::array<double, kPhaseCount>& phaseMs) {
    PairRecord pair;
    pair.varnel.phaseBytes = {kPhaseBytes, kPhaseBytes, kPhaseBytes};
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        pair.varnel.mbPerSecond[phase] = 100 / (phaseMs[phase] / 1000);
        pair.bare.mbPerSecond[phase] = pair.varnel.mbPerSecond[phase];
        pair.fio.mbPerSecond[phase] = pair.varnel.mbPerSecond[phase];
    }
    return pair;
}

struct ResolutionCase {
    const char* name;
    std::vector<std::array<double, kPhaseCount>> rounds; // Varnel's phase times, ms
    const char* expected;                                // the summary's lines about them
};
void PrintTo(const ResolutionCase& c, std::ostream* out) {
    *out << c.name;
}

class BenchTickResolution : public testing::TestWithParam<ResolutionCase> {};

TEST_P(BenchTickResolution, NamesThePhasesTooShortForTheTick) {
    BenchResults results;
    for (const auto& phaseMs : GetParam().rounds)
        results.pairs.push_back(RoundOf(phaseMs));
    const BenchSummary summary = Summarize(results);
    EXPECT_EQ(TickResolutionText(summary).toStdString(), GetParam().expected);
    EXPECT_TRUE(SummaryText(results, summary).contains(QString::fromUtf8(GetParam().expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchTickResolution,
    testing::Values(
        ResolutionCase{"AllLongEnough", {{2000, 800, 100}}, ""},
        ResolutionCase{"ShortRandomPhase",
                       {{600, 160, 17}},
                       "Varnel's random phase lasted 17 ms (median): its millisecond tick "
                       "resolves it only to 5.9 %, too coarse to judge a 3 % margin; a larger "
                       "--size-mb lengthens it.\n"},
        // The median round decides, not the shortest one.
        ResolutionCase{"MedianOfTheRounds",
                       {{600, 160, 50}, {600, 90, 150}, {600, 95, 120}},
                       "Varnel's read phase lasted 95 ms (median): its millisecond tick resolves "
                       "it only to 1.1 %, too coarse to judge a 3 % margin; a larger --size-mb "
                       "lengthens it.\n"}),
    [](const testing::TestParamInfo<ResolutionCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
