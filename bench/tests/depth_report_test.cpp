// The summary at depth: Varnel's and fio's rates, IOPS and latency percentiles side by side, each
// the median of the rounds, with the command lines fio ran.
#include "bench/depth_comparison.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

DepthRound Round(double varnelIops, double fioIops, double varnelP99Us, double fioP99Us) {
    DepthRound round;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        // 4 KiB operations: 256 of them are a MB.
        round.varnel.phases[phase] = {varnelIops / 256, varnelIops, 100.0 + phase, varnelP99Us,
                                      varnelIops * 4096 * 3};
        round.fio.phases[phase] = {fioIops / 256, fioIops, 200.0 + phase, fioP99Us,
                                   fioIops * 4096 * 3};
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
    // 1.0, then each tool's p50 / p99.
    EXPECT_TRUE(text.contains(QRegularExpression(
        R"(\nrandom +80\.0 +20480 +100\.0 +25600 +0\.80\* +102\.0 / 640\.0 +202\.0 / 512\.5\n)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n  read   fio --name=varnel-bench-read --time_based --runtime=3\n"))
        << text.toStdString();
}

} // namespace
