// varnel-cli: the window's measurement from a terminal, for scripts and servers with no display.
#include "cli/cli_options.h"
#include "cli/compare.h"
#include "cli/leftovers.h"
#include "cli/pre_run_report.h"
#include "cli/profile_command.h"
#include "cli/record_output.h"
#include "cli/signal_route.h"
#include "cli/sustained_command.h"
#include "cli/terminal_face.h"
#include "engine/free_memory.h"
#include "engine/pre_run_checks.h"
#include "engine/record_facts.h"
#include "engine/record_median.h"
#include "engine/record_text.h"
#include "engine/sector_fit.h"
#include "engine/test_run.h"
#include "platform/console.h"

#include <cstdio>

namespace {

constexpr int kFailed = 1;

// One run: the buffer, the test file and the three phases; the file is gone when it returns.
MeasuredRun RunOnce(const CliOptions& options, const RunPlan& plan, StopRequest& programStop,
                    TerminalFace& face, RunRecord& record, bool printLines) {
    TestRun run(plan);
    const SignalRoute signals(run.Stop(), programStop);
    if (!run.PrepareBuffer()) {
        PhaseRecord failed;
        failed.end = PhaseEnd::OpenFailed;
        failed.line = "Aborted...";
        failed.error = "Not enough memory";
        if (printLines) std::printf("%s %s\n", PhaseLabel(failed.phase), failed.line.c_str());
        std::fprintf(stderr, "varnel-cli: %s\n", failed.error.c_str());
        return MeasuredRun{{failed}};
    }
    run.CreateTestFile(options.directory.c_str());
    if (record.runs.empty()) {
        record.storage = run.Storage();
        if (printLines) std::printf("%s\n", StorageLine(record.storage).c_str());
        // Before the first phase: blocks that end inside the disk's sectors change what it does.
        const std::string sectorNote = PartialSectorNote(record.storage, plan.blockSizeKB);
        if (!sectorNote.empty() && !options.quiet) std::fprintf(stderr, "%s\n", sectorNote.c_str());
    }
    face.SetStorage(record.storage);
    face.SetBlockSize(plan.blockSizeBytes);
    face.SetDepth(plan.depth);
    MeasuredRun measured = run.RunPhases(face);
    run.End();
    return measured;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.options) return parsed.exitStatus;
    const CliOptions& options = *parsed.options;
    if (options.compare) return CompareRecordFiles(options.compareFiles);
    if (options.profile) return RunProfileCommand(options);
    if (options.sustained) return RunSustained(options.sustainedOptions);
    const std::optional<RunPlan> plan = PlanRun(options.settings);
    if (!plan) return 2; // the options' checks refuse what the plan cannot take

    if (options.cleanOnly) {
        if (HandleLeftovers(options.directory, true) == 0)
            std::fprintf(stderr, "varnel-cli: no test files left by earlier runs in %s\n",
                         options.directory.c_str());
        return 0;
    }
    HandleLeftovers(options.directory, options.removeLeftovers);
    const DirectoryFacts facts = ExamineDirectory(options.directory.c_str());
    if (!CheckBeforeRun(options, *plan, facts)) return kFailed;

    StopRequest stop;
    StoreTerminationSignals(&stop.CauseStorage());
    TerminalProgress progress(!options.quiet && StandardErrorIsTerminal());
    // Standard output carries either the lines or the JSON or the samples, so that a program can
    // read it.
    const bool printLines = !options.quiet && options.jsonPath != "-" && options.csvPath != "-" &&
                            options.textPath != "-";
    TerminalFace face(progress, printLines, !options.quiet);

    RunRecord record = StartRecord(options.settings, options.runs);
    bool failed = false;
    for (int i = 0; i < options.runs && !stop.Requested() && !failed; ++i) {
        if (printLines && options.runs > 1) std::printf("Run %d of %d\n", i + 1, options.runs);
        record.runs.push_back(RunOnce(options, *plan, stop, face, record, printLines));
        failed = !record.runs.back().Complete() && !stop.Requested();
    }
    EndRecord(record);
    if (printLines && options.runs > 1 && !stop.Requested() && !failed) {
        std::printf("Median of %d runs\n", options.runs);
        for (TimedPhase phase : kTimedPhases)
            std::printf("%s %.1fMB per second\n", PhaseLabel(phase),
                        *MedianMBPerSecond(record, phase));
    }
    if (!WriteRecordOutputs(options, record)) failed = true;
    // A reader that went away expects the end a write into its pipe brings, once the file is
    // gone and what went to files is written.
    if (IsBrokenPipe(stop.Cause())) EndByBrokenPipe();
    if (stop.Cause() > 0) return 128 + stop.Cause();
    return failed ? kFailed : 0;
}
