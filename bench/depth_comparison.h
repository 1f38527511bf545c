#pragma once
// The comparison at depth (--depth N --threads T): Varnel's engine and fio's io_uring engine in
// alternating rounds on one directory, each phase timed for the same seconds: each phase's MB/s,
// operations per second and latency percentiles, the CPU seconds per GB moved, Varnel's ratio to
// fio, and fio's command lines. Prints the summary and writes the JSON;
// returns the exit code (0 when it measured, whether or not the targets were met).

#include "bench/bench_options.h"
#include "bench/depth_run.h"

#include <QJsonObject>
#include <vector>

struct DepthRound {
    DepthToolRun varnel;
    DepthToolRun fio;
};

struct DepthSummary {
    std::array<DepthPhase, kPhaseCount> varnel{}; // medians over the rounds
    std::array<DepthPhase, kPhaseCount> fio{};
    std::array<double, kPhaseCount> ratio{};          // median of the rounds' Varnel/fio MB/s
    std::array<QStringList, kPhaseCount> fioCommands; // the first round's
    double varnelCpuSecondsPerGB = 0;                 // all rounds' CPU over all their bytes
    double fioCpuSecondsPerGB = 0;
};

// The targets: at least fio's rate, with no more CPU per GB than fio.
constexpr double kMinDepthRateRatio = 1.0;
// Where both tools held alike queues (mean in flight within this share of each other), their
// median latencies agree within it too.
constexpr double kLatencyAgreement = 0.15;

// Varnel's mean latency over fio's whole latency (lat), and whether the two can be set side by
// side: a tool that reaps only when its queue is full holds its completions waiting, so its latency
// grows with its queue, not the disk's time.
QString LatencyAgreementText(const DepthPhase& varnel, const DepthPhase& fio);

DepthSummary SummarizeDepth(const std::vector<DepthRound>& rounds);
QString DepthSummaryText(const DepthShape& shape, const DepthSummary& summary);
QJsonObject DepthResultsJson(const DepthShape& shape, const QString& where,
                             const std::vector<DepthRound>& rounds, const DepthSummary& summary);

int RunDepthComparison(const BenchOptions& options);
