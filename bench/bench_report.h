#pragma once
// The figures of a whole comparison, their summary against the targets, as text and as JSON.

#include "bench/bench_options.h"
#include "bench/tool_run.h"

#include <QJsonObject>
#include <QString>
#include <vector>

// One round: Varnel, then the bare loop, then fio.
struct PairRecord {
    ToolRun varnel;
    ToolRun fio;
    ToolRun bare;
};

struct MemoryRecord {
    int testSizeMB = 0;
    long peakRssKB = 0; // wait4's figure for the child
    long vmHwmKB = 0;   // the child's own, read from /proc/self/status at the end of its run
};

struct BenchResults {
    BenchOptions options;
    QString directory;
    QString fileSystem; // "ext4 on /dev/vda"
    QString ramDevice;  // the RAM device the bench made, empty when it tested a given disk
    QString fioVersion;
    QString startedAt;
    int nice = 0; // Varnel raises its priority where it may; fio runs at the same nice value
    int cpu = 0;  // the one CPU every contender ran on
    std::vector<PairRecord> pairs;
    std::vector<MemoryRecord> memory; // at the test size, then four times it
};

// The targets the figures are held to.
constexpr double kMinRateRatio = 0.97;
constexpr long kMaxRssGrowthKB = 2048;
constexpr double kMaxCpuRatio = 1.2;
// Varnel times a phase with a millisecond tick: from this length on, the tick's millisecond is
// at most 1 % of the phase, fine enough to judge the target's 3 %.
constexpr double kResolvedPhaseMs = 100;

// Varnel's rate over another contender's, per round.
struct RatioSummary {
    double ratio = 0; // median of the rounds' ratios
    // The lowest and highest ratio of a round: how far apart the rounds were, the disk's noise.
    double lowestRatio = 0;
    double highestRatio = 0;
};

struct PhaseSummary {
    double varnelMBPerSecond = 0; // median over the rounds
    double fioMBPerSecond = 0;
    double bareMBPerSecond = 0;
    RatioSummary toFio;  // Varnel / fio
    RatioSummary toBare; // Varnel / the bare loop
    double varnelMs = 0; // median of Varnel's phase times, from its rates
};

struct BenchSummary {
    std::array<PhaseSummary, kPhaseCount> phases;
    double varnelCpuSecondsPerGB = 0; // all runs' CPU over all bytes they moved
    double fioCpuSecondsPerGB = 0;
    bool haveMemory = false;
    long rssGrowthKB = 0;
};

double Median(std::vector<double> values);
BenchSummary Summarize(const BenchResults& results);
// Whether the test folder's device carried each of Varnel's phases in every round.
QString DeviceText(const BenchResults& results);
// The phases too short for Varnel's millisecond tick to tell the target's margin; empty when none.
QString TickResolutionText(const BenchSummary& summary);
QString PairText(int pairNumber, const PairRecord& pair);
QString SummaryText(const BenchResults& results, const BenchSummary& summary);
QJsonObject ResultsJson(const BenchResults& results, const BenchSummary& summary);
