#pragma once
// The bench at depth (--depth N --threads T): Varnel's engine at that depth and fio's io_uring
// jobs at the same depth and job count, phase by phase on the same directory and the same sizes,
// each phase timed for the same span. Each tool is a child process; its CPU is the kernel's
// account of the whole process.

#include "bench/tool_run.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct DepthPhase {
    double mbPerSecond = 0;
    double operationsPerSecond = 0;
    // Varnel: each operation from submission to completion; fio: its completion latency (clat),
    // which for io_uring is measured from the submission as well.
    double p50Us = 0;
    double p99Us = 0;
    double bytes = 0; // moved in the phase's time
    // The mean latency over the same span as Varnel's: Varnel's own; fio's whole latency (lat,
    // its submission latency and its completion latency together).
    double meanUs = 0;
    // How many operations the tool held in flight on average, by Little's law: operations a
    // second times their mean latency. Two tools' latencies describe the same queue only where
    // this is alike.
    double InFlight() const { return operationsPerSecond * meanUs / 1e6; }
};

struct DepthToolRun {
    std::array<DepthPhase, kPhaseCount> phases{};
    std::uint64_t movedBytes = 0;
    double cpuSeconds = 0; // user + system of the tool's processes, from wait4
    // fio: each phase's command line, the program first; empty for Varnel.
    std::array<QStringList, kPhaseCount> commands;
};

struct DepthShape {
    RunSizes sizes;
    int depth = 1;
    int threads = 1;
    // Each phase's time, the same for both tools: long enough that a process's start and a
    // ring's set-up weigh in neither figure.
    int secondsPerPhase = 3;
};

// The bench's own arguments for one timed Varnel run at depth in the directory (the role
// RunVarnelAtDepthOnce plays).
QStringList VarnelDepthArguments(const QString& directory, const DepthShape& shape);

// fio's arguments for one phase: io_uring, iodepth and numjobs of the shape, direct I/O, the
// jobs' figures reported as one group, time-based for the shape's seconds with fio's own ramp
// and its own way of laying out and allocating its file. Sequential jobs each go round one slice
// of the file, as Varnel's threads do; random jobs read at positions within the file's first
// tenth.
QStringList FioDepthArguments(Phase phase, const QString& fileName, const DepthShape& shape);

// One phase's figures from fio's JSON output (notes before it allowed): bytes over the runtime,
// IOPS, the 50th and 99th percentiles of the completion latency and the mean of the whole
// latency. Throws BenchError.
DepthPhase FioDepthFigures(const QByteArray& output, Phase phase);

// One phase's figures from the JSON line RunVarnelAtDepthOnce prints. Throws BenchError.
DepthPhase VarnelDepthFigures(const QJsonObject& phase, const QString& name);

// Runs the bench (program) in its timed Varnel role in the directory and reads its figures;
// throws BenchError.
DepthToolRun RunVarnelAtDepth(const QString& program, const QString& directory,
                              const DepthShape& shape);
// Runs fio's three phases on fileName and deletes it; throws BenchError. The file goes after
// the write, so that the read phases find it as fio's users' read jobs do: laid out in full by
// fio before its clock starts.
DepthToolRun RunFioAtDepth(const QString& fioProgram, const QString& fileName,
                           const DepthShape& shape);
