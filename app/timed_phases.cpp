// The window's three timed phases: each runs in the engine with the options the window shows as
// it starts, and leaves its end where the user sees it.
#include "engine/timed_phases.h"
#include "app/ufmMain.h"
#include "app/window_progress.h"
#include "engine/test_run.h"

RunSettings TfmMain::PhaseOptions() const {
    RunSettings options;
    // The first that holds decides; the state of cCacheEnabled itself is not read.
    options.cacheMode = cCacheDisabled->Checked() ? CacheMode::Disabled
                        : cCacheAsTemp->Checked() ? CacheMode::Temp
                                                  : CacheMode::Enabled;
    options.optimise = cOptCache->Checked();
    options.flush = cFlushCache->Checked();
    options.randomReadWrite = cRandomReadWrite->Down();
    return options;
}

PhaseOutcome TfmMain::RunPhase(TEdit* field, const char* openFailure,
                               const std::function<PhaseOutcome(PhaseRunner&)>& phase) {
    StopRequest stop;
    WindowProgress progress(*this, stop);
    PhaseRunner runner(progress, stop);
    const PhaseOutcome outcome = phase(runner);
    ReportPhaseEnd(field, outcome, openFailure);
    return outcome;
}

PhaseOutcome TfmMain::WriteTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                                std::int32_t testSizeKB) {
    const RunPlan plan = PlanPhases(testSizeKB, blockSizeBytes / 1024, PhaseOptions());
    return RunPhase(cWrites, "File not created...", [&](PhaseRunner& runner) {
        return WithCreationReason(runner.Write(fileName, buffer, plan), fileName, testFileError_);
    });
}

PhaseOutcome TfmMain::ReadTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                               std::int32_t testSizeKB) {
    const RunPlan plan = PlanPhases(testSizeKB, blockSizeBytes / 1024, PhaseOptions());
    return RunPhase(cReads, "File not opened...",
                    [&](PhaseRunner& runner) { return runner.Read(fileName, buffer, plan); });
}

PhaseOutcome TfmMain::RandomTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                                 std::int32_t testSizeKB) {
    const RunSettings options = PhaseOptions();
    const RunPlan plan = PlanPhases(testSizeKB, blockSizeBytes / 1024, options);
    return RunPhase(cRandom, "File not opened...", [&](PhaseRunner& runner) {
        return runner.Random(fileName, buffer, plan, options.randomReadWrite);
    });
}
