// varnel_bench: Varnel's figures side by side with the bare loop's and fio's on the same disk. The
// same program is the comparison and, started again with --varnel-once, each Varnel run (with
// the bare loop beside it) in a process of its own; with --varnel-at-depth-once, each timed
// Varnel run at depth.
#include "bench/bench_options.h"
#include "bench/comparison.h"
#include "bench/depth_comparison.h"
#include "bench/varnel_at_depth.h"
#include "bench/varnel_run.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    const ParsedOptions parsed = ParseBenchOptions(argc, argv);
    if (!parsed.options) {
        std::fputs(qPrintable(parsed.message), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    if (parsed.options->varnelOnce) return RunVarnelOnce(argc, argv, *parsed.options);
    if (parsed.options->varnelAtDepthOnce) return RunVarnelAtDepthOnce(*parsed.options);
    QCoreApplication application(argc, argv);
    if (parsed.options->atDepth) return RunDepthComparison(*parsed.options);
    return RunComparison(*parsed.options);
}
