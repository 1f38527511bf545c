#pragma once
// The benchmark's command line: where, how large, how often, and which of its two roles this
// process plays (the comparison itself, or one run of the window for it).

#include <QString>
#include <optional>

struct BenchOptions {
    // One run of the real window in this process, its figures printed as one JSON line; the
    // comparison starts the bench again in this role for every Varnel run.
    bool varnelOnce = false;
    // With --varnel-once: the bare loop in the same process, writing bareFile and reading the
    // window's test file, each phase just before Varnel's (bareFirst) or just after it.
    QString bareFile;
    bool bareFirst = false;
    QString directory; // empty: a fresh directory under the temporary directory for large files
    // Non-empty ("zram" or "loop"): the runs happen on an ext4 file system on a block device held
    // in memory, which the bench makes as root and removes at the end. Excludes --dir.
    QString ramDevice;
    int testSizeMB = 1024;
    int blockSizeKB = 64;
    int pairs = 5;
    // The CPU that Varnel, the bare loop and fio all run on; empty: the lowest-numbered one the
    // bench may use.
    std::optional<int> cpu;
    bool randomReadWrite = false; // Varnel's read/write random mode against fio's randrw 50/50
    bool measureMemory = true;    // the peak-memory runs at the test size and four times it
    bool smoke = false;
    QString fioProgram = QStringLiteral("fio");
    QString jsonPath = QStringLiteral("bench-results.json");
    // --depth N --threads T: Varnel's engine at that depth against fio's io_uring engine instead
    // of the window against the bare loop and fio's psync, each phase timed for secondsPerPhase.
    bool atDepth = false;
    int depth = 1;
    int threads = 1;
    int secondsPerPhase = 3;
    // With --depth: one timed Varnel run at depth in this process, its figures printed as one JSON
    // line; the comparison at depth starts the bench again in this role for every Varnel run.
    bool varnelAtDepthOnce = false;
};

struct ParsedOptions {
    std::optional<BenchOptions> options; // empty: print message and exit with exitCode
    QString message;
    int exitCode = 0;
};

ParsedOptions ParseBenchOptions(int argc, char** argv);

// Varnel will not run a test file smaller than this; below it the window raises the size itself.
constexpr int kMinTestSizeMB = 10;
// The size field takes at most five digits.
constexpr int kMaxTestSizeMB = 99999;
// The smoke run: two pairs (both orders), memory runs at this size and four times it. Large enough
// that the random phase (a tenth of the file) never ends within a millisecond, which Varnel shows
// as "Aborted...".
constexpr int kSmokeTestSizeMB = 32;
