// The summary at depth: Varnel's and fio's rates, IOPS and latency percentiles side by side, each
// the median of the rounds, with the command lines fio ran.
#include "bench/depth_comparison.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace {

DepthRound Round(double varnelIops, double fioIops, double varnelP99Us, double fioP99Us) {
    DepthRound round;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // 4 KiB operations: 256 of them are a MB.
        round.varnel.phases[phase] = {varnelIops / 256,      varnelIops, 100.0 + phase, varnelP99Us,
                                      varnelIops * 4096 * 3, 150.0};
        round.fio.phases[phase] = {fioIops / 256,      fioIops, 200.0 + phase, fioP99Us,
                                   fioIops * 4096 * 3, 1250.0};
        round.fio.commands[phase] = {"fio",
                                     QString("--name=varnel-bench-%1").arg(kPhaseNames[phase]),
                                     "--time_based", "--runtime=3"};
    }
    return round;
}

TEST(DepthReport, LatencyPercentilesAreTheRoundsMedians) {
    const std::vector<DepthRound> rounds{Round(51200, 25600, 900, 400),
                                         Round(25600, 25600, 700, 800),
                                         Round(12800, 25600, 800, 600)};
    const DepthSummary summary = SummarizeDepth(rounds);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        EXPECT_DOUBLE_EQ(summary.varnel[phase].operationsPerSecond, 25600);
        EXPECT_DOUBLE_EQ(summary.varnel[phase].p50Us, 100 + phase);
        EXPECT_DOUBLE_EQ(summary.varnel[phase].p99Us, 800);
        EXPECT_DOUBLE_EQ(summary.fio[phase].p50Us, 200 + phase);
        EXPECT_DOUBLE_EQ(summary.fio[phase].p99Us, 600);
        EXPECT_DOUBLE_EQ(summary.varnel[phase].meanUs, 150);
        EXPECT_DOUBLE_EQ(summary.fio[phase].InFlight(), 32);
        EXPECT_DOUBLE_EQ(summary.ratio[phase], 1.0);
        EXPECT_EQ(summary.fioCommands[phase], rounds.front().fio.commands[phase]);
    }
}

TEST(DepthReport, PutsVarnelsLatencyBesideFiosAndNamesFiosJobs) {
    const DepthShape shape{{1024, 4}, 32, 1, 3};
    const QString text = DepthSummaryText(shape, SummarizeDepth({Round(20480, 25600, 640, 512.5)}));
    EXPECT_TRUE(text.contains("every phase 3 s for each tool")) << text.toStdString();
    EXPECT_TRUE(text.contains("Varnel p50 / p99 us")) << text.toStdString();
    EXPECT_TRUE(text.contains("fio clat p50 / p99 us")) << text.toStdString();
    // The random phase: 80 MB/s and 20480 IOPS against 100 MB/s and 25600, 0.80 marked below
    // 1.0, then each tool's p50 / p99, its mean, and its mean in flight (IOPS x mean latency).
    EXPECT_TRUE(text.contains(QRegularExpression(
        R"(\nrandom +80\.0 +20480 +100\.0 +25600 +0\.80\* +102\.0 / 640\.0 +202\.0 / 512\.5 +150\.0 / 1250\.0 +3\.1 / 32\.0\n)")))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("\n  random 0.12, not comparable: Varnel held 3.1 in flight, fio 32.0"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n  read   fio --name=varnel-bench-read --time_based --runtime=3\n"))
        << text.toStdString();
}

struct AgreementCase {
    const char* name;
    double varnelIops, varnelMeanUs, fioIops, fioMeanUs;
    const char* says;
};
void PrintTo(const AgreementCase& c, std::ostream* out) {
    *out << c.name;
}

class LatencyAgreement : public testing::TestWithParam<AgreementCase> {};

// Mean latencies are set side by side only where the two tools held alike queues (IOPS times
// mean latency), and then say whether they agree within 15 %.
TEST_P(LatencyAgreement, IsJudgedOnlyWhereTheQueuesAreAlike) {
    const AgreementCase& c = GetParam();
    const DepthPhase varnel{40, c.varnelIops, 0, 0, 0, c.varnelMeanUs};
    const DepthPhase fio{40, c.fioIops, 0, 0, 0, c.fioMeanUs};
    EXPECT_EQ(LatencyAgreementText(varnel, fio).toStdString(), c.says);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, LatencyAgreement,
    testing::Values(
        AgreementCase{"AlikeAndClose", 10000, 95, 10000, 100,
                      "0.95 with alike queues (0.9 and 1.0 in flight): agree within 15 %"},
        AgreementCase{"AlikeAndApart", 10000, 100, 8000, 125,
                      "0.80 with alike queues (1.0 and 1.0 in flight): differ by more than 15 %"},
        AgreementCase{"FiosQueueFuller", 100000, 30, 100000, 320,
                      "0.09, not comparable: Varnel held 3.0 in flight, fio 32.0, so each tool's "
                      "queue sets its latency"},
        AgreementCase{"NoLatency", 10000, 0, 10000, 0, "no latency"}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return info.param.name; });

} // namespace
