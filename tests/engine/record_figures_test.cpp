// What a phase's record says it ran and how sure its figures are: rates from the phase's ns where
// it has them, the depth that ran in the settings with the one asked beside it, the write's file
// space, the engine a profile ran on, and the profile table's p99.9.
#include "engine/phase_record.h"
#include "engine/profile_record.h"
#include "engine/profile_text.h"
#include "engine/record_facts.h"
#include "engine/record_json.h"
#include "engine/record_text.h"
#include "sample_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr std::uint64_t kMiB = 1048576;

// A done phase at depth: 1 MiB in 256 operations of 4 KiB.
PhaseOutcome DoneAtDepth(std::uint32_t elapsedMs, std::uint64_t elapsedNs) {
    PhaseOutcome outcome;
    outcome.end = PhaseEnd::Done;
    outcome.elapsedMs = elapsedMs;
    outcome.elapsedNs = elapsedNs;
    outcome.engine = elapsedNs != 0 ? IoEngine::IoUring : IoEngine::Classic;
    outcome.depthRan = elapsedNs != 0 ? DepthSettings{32, 1} : DepthSettings{};
    outcome.bytes = kMiB;
    outcome.operations = 256;
    outcome.samples = {{elapsedMs, kMiB}};
    return outcome;
}

RunPlan PlanOfOneMiB() {
    RunSettings settings;
    settings.testSizeMB = 1;
    settings.blockSizeKB = 4;
    return *PlanRun(settings);
}

struct RateCase {
    const char* name;
    std::uint32_t elapsedMs;
    std::uint64_t elapsedNs; // 0: the tick alone timed it
    double mbPerSecond;
    double operationsPerSecond;
    double microsecondsPerOperation;
    const char* line;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class PhaseRates : public testing::TestWithParam<RateCase> {};

// 1 MiB in 2.5 ms is 400 MB/s; the tick's 2 ms would say 500, a quarter too fast.
TEST_P(PhaseRates, ComeFromTheNsWhereThePhaseHasThem) {
    const RateCase& c = GetParam();
    const PhaseOutcome outcome = DoneAtDepth(c.elapsedMs, c.elapsedNs);
    for (const PhaseRecord& record : {RecordPhase(TimedPhase::Read, outcome, PlanOfOneMiB()),
                                      RecordProfileFigure(TimedPhase::Read, outcome)}) {
        EXPECT_EQ(record.elapsedNs.has_value(), c.elapsedNs != 0);
        ASSERT_TRUE(record.mbPerSecond && record.operationsPerSecond &&
                    record.microsecondsPerOperation);
        EXPECT_NEAR(*record.mbPerSecond, c.mbPerSecond, 1e-3);
        EXPECT_NEAR(*record.operationsPerSecond, c.operationsPerSecond, 1e-6);
        EXPECT_NEAR(*record.microsecondsPerOperation, c.microsecondsPerOperation, 1e-9);
        EXPECT_EQ(record.line, c.line) << "the line prints the record's rate";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Times, PhaseRates,
    testing::Values(RateCase{"Ns", 2, 2'500'000, 400.0, 102'400.0, 9.765625,
                             "1MB in 0.00s = 400.0MB per second"},
                    RateCase{"NsOfSeconds", 1999, 1'999'600'000, 1.0 / 1.9996, 256 / 1.9996,
                             1'999'600.0 / 256, "1MB in 2.00s = 0.5MB per second"},
                    RateCase{"MsAlone", 2, 0, 500.0, 128'000.0, 7.8125,
                             "1MB in 0.00s = 500.0MB per second"}),
    [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// The record keeps the outcome's file space and depth that ran, and only where they are facts.
TEST(PhaseRecordOfOutcome, KeepsTheFileSpaceAndTheDepthThatRan) {
    PhaseOutcome outcome = DoneAtDepth(40, 40'100'000);
    outcome.depthRan = {512, 2};
    for (const std::optional<bool> space :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        outcome.spaceAllocated = space;
        const PhaseRecord record = RecordPhase(TimedPhase::Write, outcome, PlanOfOneMiB());
        EXPECT_EQ(record.spaceAllocated, space);
        EXPECT_EQ(record.depthRan, (DepthSettings{512, 2}));
    }
    // A phase that failed to open ran at no depth at all.
    const PhaseRecord failed =
        RecordPhase(TimedPhase::Write, FailedPhase(PhaseEnd::OpenFailed, 13, true), PlanOfOneMiB());
    EXPECT_FALSE(failed.depthRan);
    EXPECT_FALSE(failed.elapsedNs);
}

// A run's record: its settings hold the depth that ran, and what was asked beside it only where
// the two differ.
struct SettleCase {
    const char* name;
    DepthSettings asked;
    std::optional<DepthSettings> ran; // none: nothing ran at depth
    IoEngine engine;
    DepthSettings settled;
    std::optional<DepthSettings> requested;
    IoEngine settledEngine;
};

void PrintTo(const SettleCase& c, std::ostream* os) {
    *os << c.name;
}

class SettleRun : public testing::TestWithParam<SettleCase> {};

TEST_P(SettleRun, SettingsHoldWhatRanAndWhatWasAsked) {
    const SettleCase& c = GetParam();
    RunRecord record = sample::AtDepth();
    record.settings.depth = c.asked;
    record.settings.engine = c.asked.Classic() ? IoEngine::Classic : IoEngine::IoUring;
    for (PhaseRecord& phase : record.runs[0].phases) {
        phase.depthRan = c.ran;
        phase.engine = c.engine;
    }
    SettleWhatRan(record);
    EXPECT_EQ(record.settings.depth, c.settled);
    EXPECT_EQ(record.settings.requestedDepth, c.requested);
    EXPECT_EQ(record.settings.engine, c.settledEngine);
    // Once settled, settled again it stays: what was asked is not lost.
    SettleWhatRan(record);
    EXPECT_EQ(record.settings.requestedDepth, c.requested);
    const nlohmann::ordered_json json = RecordToJson(record);
    EXPECT_EQ(json["settings"]["depth"], c.settled.depth);
    EXPECT_EQ(json["settings"]["threads"], c.settled.threads);
    EXPECT_EQ(json["settings"]["engine"], IoEngineName(c.settledEngine));
    if (c.requested) {
        EXPECT_EQ(json["settings"]["requestedDepth"]["depth"], c.requested->depth);
        EXPECT_EQ(json["settings"]["requestedDepth"]["threads"], c.requested->threads);
    } else {
        EXPECT_FALSE(json["settings"].contains("requestedDepth"));
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SettleRun,
                         testing::Values(SettleCase{"AsAsked",
                                                    {32, 2},
                                                    DepthSettings{32, 2},
                                                    IoEngine::IoUring,
                                                    {32, 2},
                                                    std::nullopt,
                                                    IoEngine::IoUring},
                                         SettleCase{"ThreadsCapped",
                                                    {1024, 2},
                                                    DepthSettings{512, 2},
                                                    IoEngine::Threads,
                                                    {512, 2},
                                                    DepthSettings{1024, 2},
                                                    IoEngine::Threads},
                                         SettleCase{"ThreadsUncapped",
                                                    {8, 4},
                                                    DepthSettings{8, 4},
                                                    IoEngine::Threads,
                                                    {8, 4},
                                                    std::nullopt,
                                                    IoEngine::Threads},
                                         SettleCase{"Classic",
                                                    {1, 1},
                                                    std::nullopt,
                                                    IoEngine::Classic,
                                                    {1, 1},
                                                    std::nullopt,
                                                    IoEngine::Classic},
                                         // It never opened its file: the engine asked for stands.
                                         SettleCase{"NothingRan",
                                                    {32, 2},
                                                    std::nullopt,
                                                    IoEngine::Classic,
                                                    {32, 2},
                                                    std::nullopt,
                                                    IoEngine::IoUring}),
                         [](const testing::TestParamInfo<SettleCase>& info) {
                             return std::string(info.param.name);
                         });

// A profile's figure carries its outcome's engine, and the profile's record says the engine
// its figures ran on: never classic, even where the first figure failed before it ran.
struct EngineCase {
    const char* name;
    IoEngine engine;
};

// ctest names carry the printed parameter: the case's name keeps them readable.
void PrintTo(const EngineCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileEngine : public testing::TestWithParam<EngineCase> {
protected:
    IoEngine Engine() const { return GetParam().engine; }
};

TEST_P(ProfileEngine, IsTheOneItsFiguresRanOn) {
    PhaseOutcome outcome = DoneAtDepth(5000, 5'000'200'000);
    outcome.engine = Engine();
    RunRecord record = sample::Header();
    record.kind = RecordKind::Profile;
    record.settings.blockKB = 0;
    record.settings.figureMs = 5000;
    ProfileFigureRecord failed{
        kProfileFigures[0], TransferKind::Read,
        RecordProfileFigure(TimedPhase::Read, FailedPhase(PhaseEnd::OpenFailed, 22, false))};
    ProfileFigureRecord ran{kProfileFigures[1], TransferKind::Read,
                            RecordProfileFigure(TimedPhase::Read, outcome)};
    EXPECT_EQ(ran.result.engine, Engine());
    record.figures = {failed, ran};
    SettleWhatRan(record);
    EXPECT_EQ(record.settings.engine, Engine());
    const nlohmann::ordered_json json = RecordToJson(record);
    EXPECT_EQ(json["settings"]["engine"], IoEngineName(Engine()));
    std::string error;
    const std::optional<RunRecord> read =
        RecordFromJson(nlohmann::json::parse(json.dump()), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->settings.engine, Engine());
}

INSTANTIATE_TEST_SUITE_P(Engines, ProfileEngine,
                         testing::Values(EngineCase{"IoUring", IoEngine::IoUring},
                                         EngineCase{"Threads", IoEngine::Threads}),
                         [](const testing::TestParamInfo<EngineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProfileEngine, OfAProfileThatRanNoFigureIsTheOneItAsksFor) {
    RunRecord record = sample::Header();
    record.kind = RecordKind::Profile;
    SettleWhatRan(record);
    EXPECT_EQ(record.settings.engine, IoEngine::IoUring);
}

// A figure whose p99, p99.9 and maximum all differ: the table's p99.9 column is its p99.9.
ProfileFigureRecord FigureWithTail(std::uint64_t count, bool p999Given) {
    PhaseRecord result;
    result.phase = TimedPhase::Read;
    result.end = PhaseEnd::Done;
    result.bytes = 2512 * kMiB;
    result.elapsedMs = 1000;
    result.mbPerSecond = 2512.3;
    result.operationsPerSecond = 2512.0;
    LatencySummary latency;
    latency.count = count;
    latency.meanUs = 3180.0;
    latency.p50Us = 2900.0;
    latency.p99Us = 4400.0;
    if (p999Given) latency.p999Us = 6020.0;
    latency.p9999Us.reset();
    latency.maxUs = 12500.0;
    result.latency = latency;
    return {kProfileFigures[0], TransferKind::Read, result};
}

struct RowCase {
    const char* name;
    std::uint64_t count;
    bool p999Given;
    const char* row;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileRow : public testing::TestWithParam<RowCase> {};

TEST_P(ProfileRow, ShowsTheP999OrTheCountThatHasNone) {
    const RowCase& c = GetParam();
    const ProfileFigureRecord figure = FigureWithTail(c.count, c.p999Given);
    EXPECT_EQ(ProfileTableRow(figure), c.row);
    // The terminal prints the row; Copy results puts the same table in its block.
    RunRecord record = sample::Header();
    record.kind = RecordKind::Profile;
    record.settings.figureMs = 1000;
    record.figures = {figure};
    EXPECT_NE(RecordText(record).find(std::string(c.row) + "\n"), std::string::npos)
        << RecordText(record);
}

INSTANTIATE_TEST_SUITE_P(
    Figures, ProfileRow,
    testing::Values(RowCase{"WithItsTail", 2512, true,
                            "seq 1M Q8T1 read      2512.3      2512   3.18 ms   6.02 ms"},
                    RowCase{
                        "TooFewOperations", 134, false,
                        "seq 1M Q8T1 read      2512.3      2512   3.18 ms         -  (134 ops)"}),
    [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// A figure of under half a second says so, with what lengthens it, under the table.
TEST(ProfileNotes, SayAFigureIsTooShortToTrust) {
    ProfileFigureRecord figure = FigureWithTail(2512, true);
    figure.result.elapsedMs = 300;
    figure.result.elapsedNs = 300'400'000;
    EXPECT_EQ(ProfileNoteLines({figure}),
              "seq 1M Q8T1 read: too short to trust: 0.300 s, under 0.5 s; a longer time per "
              "figure (--seconds) makes it longer\n");
    figure.result.elapsedNs = 5'000'100'000;
    EXPECT_EQ(ProfileNoteLines({figure}), "");
}

} // namespace
