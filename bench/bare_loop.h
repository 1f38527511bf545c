#pragma once
// The barest QD1 loop, the bench's own yardstick for what any program can get: for each phase,
// open, then write or read block after block (or pread at random blocks of the file's first
// tenth), then close, timed around it all, with direct I/O and nothing else in the loop.

#include "bench/tool_run.h"

#include <QString>
#include <array>
#include <cstdlib>
#include <memory>

// The phases one at a time, each on the file it is given, so that a caller can read a file that
// another program wrote. Every phase runs at the nice value given (the Varnel run's) and throws
// BenchError when a transfer fails or falls short.
class BareLoop {
public:
    BareLoop(const RunSizes& sizes, bool randomReadWrite, int nice);
    // Creates (or empties) the file and writes all its blocks.
    void Write(const QString& fileName);
    void Read(const QString& fileName);
    void Random(const QString& fileName);
    // The figures of the phases run so far.
    ToolRun Result() const;
    // The thread's CPU time in the phases run so far.
    double CpuSeconds() const { return cpuSeconds_; }

private:
    struct FreeDeleter {
        void operator()(char* block) const { std::free(block); }
    };
    // One phase: open with the flags, the loop, close, timed around it all.
    template <typename Loop>
    void Timed(int phase, const QString& fileName, int flags, const char* what, const Loop& loop);
    void MustMoveBlock(long moved, const char* what, const QString& fileName) const;

    RunSizes sizes_;
    bool randomReadWrite_;
    int nice_;
    std::unique_ptr<char, FreeDeleter> block_;
    std::array<double, kPhaseCount> seconds_{};
    double cpuSeconds_ = 0;
};

// The three phases on fileName, a file of its own that it deletes at the end.
ToolRun RunBareLoop(const QString& fileName, const RunSizes& sizes, bool randomReadWrite, int nice);
