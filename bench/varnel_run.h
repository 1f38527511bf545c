#pragma once
// Varnel's side of the comparison. Every Varnel run is a process of its own, the bench started
// again in its --varnel-once role: it shows the real main window offscreen with TMPDIR pointing
// at the test directory, sets the sizes, presses Run and reads the three result lines. Its parent
// gets the figures as one JSON line, and the process's CPU and peak memory from the kernel.

#include "bench/bench_options.h"
#include "bench/tool_run.h"

#include <optional>
#include <string>

// The child's role: one run in this process. Returns the exit code.
int RunVarnelOnce(int argc, char** argv, const BenchOptions& options);

// The bare loop run in the same process as the window, and its read and random phases on the
// window's own test file. A machine's speed can differ from process to process, and a RAM
// device's from file to file (where the memory behind it lies), by more than the few per cent
// the comparison looks for; in one process and on one file, Varnel and the bare loop differ only
// by the program.
struct BareAlongside {
    QString fileName;   // the bare loop's own file, for its write phase
    bool first = false; // each of its phases before Varnel's; after them otherwise
};

struct VarnelRun {
    ToolRun figures;
    std::optional<ToolRun> bare;
    long vmHwmKB = 0; // the child's own reading of its peak memory, at the end of its run
    int nice = 0;     // the scheduling priority the window gave its process
};

// The parent's side: starts the child and checks what it reports. A runtimeDirectory becomes the
// child's XDG_RUNTIME_DIR (empty: the child inherits the parent's). Throws BenchError.
VarnelRun RunVarnelChild(const std::string& benchProgram, const QString& directory,
                         const QString& runtimeDirectory, const RunSizes& sizes,
                         bool randomReadWrite,
                         const std::optional<BareAlongside>& bare = std::nullopt);
