/*
 * Takes a profile from the folder's examination to the exit status. The plan made from the options
 * serves only the check for room; the profile itself runs from its own settings and reports to the
 * face while it works. Its figures then move into the record, which is closed, printed from and
 * written out.
 */
#include "cli/profile_command.h"

#include "cli/leftovers.h"
#include "cli/pre_run_report.h"
#include "cli/profile_face.h"
#include "cli/record_output.h"
#include "cli/signal_route.h"
#include "engine/free_memory.h"
#include "engine/pre_run_checks.h"
#include "engine/profile_text.h"
#include "engine/record_facts.h"
#include "engine/record_text.h"
#include "platform/console.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kFailed = 1;

} // namespace

int RunProfileCommand(const CliOptions& options) {
    HandleLeftovers(options.directory, options.removeLeftovers);
    const DirectoryFacts facts = ExamineDirectory(options.directory.c_str());
    // Room for the file, written in full, and the warnings, as before a run.
    const std::optional<RunPlan> plan = PlanRun(options.settings);
    if (!plan || !CheckBeforeRun(options, *plan, facts)) return kFailed;

    // Signals are stored here from now on, so one that arrives before the profile exists is kept
    // and handed on by the route.
    StopRequest programStop;
    StoreTerminationSignals(&programStop.CauseStorage());
    const bool printLines = !options.quiet && options.jsonPath != "-" && options.csvPath != "-" &&
                            options.textPath != "-";
    ProfileFace face(printLines, !options.quiet && StandardErrorIsTerminal(), !options.quiet);

    ProfileSettings settings;
    settings.sizeMB = options.settings.testSizeMB;
    // Rounded, not cut, so a product just under a whole number loses no millisecond: 2.5 seconds
    // give 2500.
    settings.figureMs = static_cast<std::uint32_t>(std::lround(options.profileSeconds * 1000));
    settings.cacheMode = options.settings.cacheMode;

    RunRecord record = StartRecord(options.settings, 1);
    record.kind = RecordKind::Profile;
    // Each figure names its own block size, depth and threads.
    record.settings.blockKB = 0;
    record.settings.randomReadWrite = false;
    record.settings.figureMs = settings.figureMs;

    bool failed = false;
    {
        // The route refers to the profile's stop request, so it is declared after it and destroyed
        // first. Leaving this block hands a caught signal back to programStop, which the lines
        // below read.
        ProfileRun profile(settings);
        const SignalRoute signals(profile.Stop(), programStop);
        if (!profile.PrepareBuffer()) {
            std::fprintf(stderr, "varnel-cli: Not enough memory\n");
            return kFailed;
        }
        profile.CreateTestFile(options.directory.c_str());
        record.storage = profile.Storage();
        if (printLines) {
            std::printf("%s\n%s\n", StorageLine(record.storage).c_str(),
                        ProfileSettingsLine(record.settings).c_str());
            std::fflush(stdout);
        }
        ProfileResult result = profile.Run(face);
        profile.End();
        // Figures left out because of a stop request are no failure; a signal sets the exit status
        // further down.
        failed = !result.Complete() && !profile.Stop().Requested();
        record.figures = std::move(result.figures);
    }
    EndRecord(record);
    if (printLines) {
        const std::string verdicts = ProfileNoteLines(record.figures);
        if (!verdicts.empty()) std::printf("%s", verdicts.c_str());
        if (programStop.Requested()) std::printf("Profile stopped.\n");
        std::fflush(stdout);
    }
    if (!WriteRecordOutputs(options, record)) failed = true;
    // A signal outranks a failure: an interrupt, number 2, gives 130 even when an output could not
    // be written.
    if (programStop.Cause() > 0) return 128 + programStop.Cause();
    return failed ? kFailed : 0;
}
