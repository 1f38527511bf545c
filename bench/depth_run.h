#pragma once
// The bench at depth (--depth N --threads T): varnel-cli's run at that depth and fio's io_uring
// jobs at the same depth and job count, phase by phase on the same directory and the same
// sizes. Each tool is a child process; its CPU is the kernel's account of the whole process.

#include "bench/tool_run.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

struct DepthPhase {
    double mbPerSecond = 0;
    double operationsPerSecond = 0;
};

struct DepthToolRun {
    std::array<DepthPhase, kPhaseCount> phases{};
    std::uint64_t movedBytes = 0;
    double cpuSeconds = 0; // user + system of the tool's processes, from wait4
};

struct DepthShape {
    RunSizes sizes;
    int depth = 1;
    int threads = 1;
};

// varnel-cli's arguments: the run at depth in the directory, its random phase reading only (as
// fio's randread), the record as JSON on standard output.
QStringList VarnelDepthArguments(const QString& directory, const DepthShape& shape);

// fio's arguments for one phase: io_uring, iodepth and numjobs of the shape, direct I/O, the
// jobs' figures reported as one group. Sequential jobs each take one slice of the file, as
// Varnel's threads do; random jobs share the operations, at positions within the file's first
// tenth.
QStringList FioDepthArguments(Phase phase, const QString& fileName, const DepthShape& shape);

// The file fio's write phase goes into: empty, with the plan's whole length set, as varnel-cli
// sets its own before the first write at depth (writes that each extend a file are serialised by
// the file system and would measure that instead). Throws BenchError.
void SizeFioFile(const QString& fileName, const DepthShape& shape);

// Runs varnel-cli (program) in the directory and reads its record; throws BenchError.
DepthToolRun RunVarnelAtDepth(const QString& program, const QString& directory,
                              const DepthShape& shape);
// Runs fio's three phases on fileName and deletes it; throws BenchError.
DepthToolRun RunFioAtDepth(const QString& fioProgram, const QString& fileName,
                           const DepthShape& shape);
