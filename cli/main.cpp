// varnel-cli: the window's measurement from a terminal, for scripts and servers with no display.
#include "cli/cli_options.h"
#include "cli/json_report.h"
#include "cli/leftovers.h"
#include "cli/run_report.h"
#include "cli/terminal_progress.h"
#include "engine/test_directory.h"
#include "engine/test_run.h"
#include "platform/console.h"
#include "settings/free_memory.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

constexpr int kFailed = 1;
constexpr std::uint64_t kBytesPerMB = 1048576;

// The same care as the window before a run: room for the file, and warnings that do not stop it.
bool CheckBeforeRun(const CliOptions& options, const RunPlan& plan, const DirectoryFacts& facts) {
    if (!HasRoomFor(facts, plan)) {
        std::fprintf(
            stderr,
            "varnel-cli: Not enough free space for the test file. The test needs %llu MB; "
            "%llu MB are free in %s.\n",
            static_cast<unsigned long long>((plan.FileBytes() + kBytesPerMB - 1) / kBytesPerMB),
            static_cast<unsigned long long>(facts.freeBytes / kBytesPerMB),
            options.directory.c_str());
        return false;
    }
    if (facts.memoryBacked)
        std::fprintf(stderr,
                     "Warning: the folder of the test file is held in memory, not on a disk.\n"
                     "The results will show the speed of the memory instead of the disk.\n");
    const std::uint64_t freeMB = FreeMemoryMB();
    if (options.settings.cacheMode != CacheMode::Disabled &&
        static_cast<std::uint64_t>(plan.testSizeKB / 1024) < freeMB + 4)
        std::fprintf(stderr,
                     "Warning: the test file size is less than the available memory (%lluMB).\n"
                     "The file will be fully cached in memory and the read results will show the "
                     "memory's speed.\nFor cached measurements the file size should be at least 3x "
                     "the available memory (=%lluMB).\n",
                     static_cast<unsigned long long>(freeMB),
                     static_cast<unsigned long long>(freeMB * 3));
    return true;
}

// One run: the buffer, the test file and the three phases; the file is gone when it returns.
RunReport RunOnce(const CliOptions& options, const RunPlan& plan, const StopRequest& stop,
                  TerminalProgress& progress) {
    RunReport report;
    TestRun run(plan);
    if (!run.PrepareBuffer()) {
        PhaseReport failed;
        failed.end = PhaseEnd::OpenFailed;
        failed.line = "Aborted...";
        failed.error = "Not enough memory";
        report.phases.push_back(failed);
        return report;
    }
    run.CreateTestFile(options.directory.c_str());
    report.device = run.Meter()->DeviceName();
    report.fileSystemType = run.Meter()->FileSystemType();
    PhaseRunner runner(progress, stop);
    for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random}) {
        const PhaseOutcome outcome = phase == TimedPhase::Write ? run.Write(runner)
                                     : phase == TimedPhase::Read
                                         ? run.Read(runner)
                                         : run.Random(runner, plan.randomReadWrite);
        report.phases.push_back(ReportPhase(phase, outcome, plan));
        if (!outcome.Done()) break;
    }
    run.End();
    progress.Clear();
    return report;
}

// deviceNoted: the word on other processes' I/O is said once, before the first device figure.
void PrintRun(const RunReport& run, bool& deviceNoted) {
    if (!run.device.empty() && !deviceNoted) {
        std::fprintf(stderr,
                     "Note: the device figures are %s's own counters: other processes' I/O on it "
                     "during a phase counts too.\n",
                     run.device.c_str());
        deviceNoted = true;
    }
    for (const PhaseReport& phase : run.phases) {
        std::printf("%s %s\n", PhaseLabel(phase.phase), phase.line.c_str());
        const std::string deviceLine = DeviceLine(run, phase);
        if (!deviceLine.empty()) std::printf("%s\n", deviceLine.c_str());
        if (!phase.error.empty()) std::fprintf(stderr, "varnel-cli: %s\n", phase.error.c_str());
    }
    std::fflush(stdout);
}

bool WriteJson(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::cout << text << std::endl;
        return true;
    }
    std::ofstream file(path);
    file << text << '\n';
    return static_cast<bool>(file.flush());
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = ParseOptions(argc, argv);
    if (!parsed.options) return parsed.exitStatus;
    const CliOptions& options = *parsed.options;
    const std::optional<RunPlan> plan = PlanRun(options.settings);
    if (!plan) return 2; // the options' checks refuse what the plan cannot take

    HandleLeftovers(options.directory, options.removeLeftovers);
    const DirectoryFacts facts = ExamineDirectory(options.directory.c_str());
    if (!CheckBeforeRun(options, *plan, facts)) return kFailed;

    StopRequest stop;
    StoreTerminationSignals(&stop.CauseStorage());
    TerminalProgress progress(!options.quiet && StandardErrorIsTerminal());
    // Standard output carries either the lines or the JSON, so that a program can read it.
    const bool printLines = !options.quiet && options.jsonPath != "-";

    std::vector<RunReport> runs;
    bool failed = false;
    bool deviceNoted = false;
    for (int i = 0; i < options.runs && !stop.Requested() && !failed; ++i) {
        runs.push_back(RunOnce(options, *plan, stop, progress));
        const RunReport& run = runs.back();
        failed = !run.Complete() && !stop.Requested();
        if (printLines) {
            if (options.runs > 1) std::printf("Run %d of %d\n", i + 1, options.runs);
            PrintRun(run, deviceNoted);
        } else if (failed) {
            for (const PhaseReport& phase : run.phases)
                if (!phase.error.empty())
                    std::fprintf(stderr, "varnel-cli: %s %s\n", PhaseLabel(phase.phase),
                                 phase.error.c_str());
        }
    }
    if (printLines && options.runs > 1 && !stop.Requested() && !failed) {
        const auto medians = PhaseMedians(runs);
        std::printf("Median of %d runs\n", options.runs);
        for (TimedPhase phase : {TimedPhase::Write, TimedPhase::Read, TimedPhase::Random})
            std::printf("%s %.1fMB per second\n", PhaseLabel(phase),
                        *medians[static_cast<std::size_t>(phase)]);
    }
    if (!options.jsonPath.empty() &&
        !WriteJson(options.jsonPath, JsonReport(options, *plan, facts, runs).dump(2))) {
        std::fprintf(stderr, "varnel-cli: cannot write %s\n", options.jsonPath.c_str());
        failed = true;
    }
    if (stop.Cause() > 0) return 128 + stop.Cause();
    return failed ? kFailed : 0;
}
