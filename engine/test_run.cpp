/*
 * Carries a test run from its buffer and file through the timed phases to the clean-up. Each phase
 * is metered, timed, recorded and judged in that order, and the observer hears of its beginning
 * and its finished record. TimePhase picks the classic runner or the engine at depth by the plan;
 * an adapter turns the latter's reports into the steps a ProgressSink expects.
 */
#include "engine/test_run.h"

#include "engine/depth_phase.h"
#include "engine/generator.h"
#include "engine/phase_record.h"
#include "engine/verdict.h"

#include <algorithm>

// False when the memory cannot be had. The fill is seeded from the run's clock, so a clock that
// gives the same seconds gives the same seed.
bool TestRun::PrepareBuffer() {
    buffer_ = AllocateAligned(static_cast<std::size_t>(plan_.blockSizeBytes) + 1);
    if (!buffer_) return false;
    FillRandomBufferSeeded(buffer_.get(), static_cast<std::uint32_t>(plan_.blockSizeBytes),
                           clock_.calendarSeconds());
    return true;
}

void TestRun::CreateTestFile(const char* directory, const SystemRoots& roots) {
    // One look at the storage: the counters read the devices the identity names.
    storage_ = IdentifyStorage(directory, roots);
    // Needs storage_ filled in first.
    meter_.emplace(storage_, roots);
    testFile_.emplace(directory);
}

MeasuredRun TestRun::RunPhases(RunObserver& observer) {
    MeasuredRun run;
    for (TimedPhase phase : kTimedPhases) {
        PhaseOutcome outcome;
        run.phases.push_back(RunPhase(phase, observer, outcome));
        // A phase that did not complete is still recorded, but ends the run: the later ones do not
        // start.
        if (!outcome.Done()) break;
    }
    return run;
}

PhaseRecord TestRun::RunPhase(TimedPhase phase, RunObserver& observer, PhaseOutcome& outcome) {
    observer.PhaseBeginning(phase, plan_);
    // The observer is asked only when the random phase comes up, and the answer is kept in the
    // member.
    if (phase == TimedPhase::Random) randomReadWrite_ = observer.RandomReadWrite(plan_);
    const bool readWrite = randomReadWrite_;
    // The counters are read outside the phase's clock: they do not change its figures.
    if (meter_) meter_->Start();
    outcome =
        TimePhase(phase, FileName(), buffer_.get(), plan_, readWrite, observer, stop_, clock_);
    if (phase == TimedPhase::Write)
        outcome = WithCreationReason(outcome, FileName(), CreationError());
    // The device figures go into the outcome before RecordPhase and JudgePhase use it.
    if (meter_) {
        outcome.deviceQueueDepth = meter_->QueueDepthSinceStart();
        meter_->CountMovedInto(outcome);
    }
    PhaseRecord record = RecordPhase(phase, outcome, plan_);
    JudgePhase(storage_, record, TrafficOf(phase, plan_, readWrite));
    observer.PhaseFinished(record, outcome);
    return record;
}

// Can be called again without harm: the buffer is already empty and TestFile::Delete skips a
// cleared name.
void TestRun::End() {
    buffer_.reset();
    if (testFile_) testFile_->Delete();
}

PhaseOutcome TimePhase(TimedPhase phase, const char* fileName, char* buffer, const RunPlan& plan,
                       bool readWrite, ProgressSink& sink, const StopRequest& stop,
                       PhaseClock clock) {
    if (!plan.depth.Classic())
        return TimePhaseAtDepth(phase, fileName, buffer, plan, readWrite, sink, stop, clock);
    PhaseRunner runner(sink, stop, clock);
    switch (phase) {
    case TimedPhase::Write:
        return runner.Write(fileName, buffer, plan);
    case TimedPhase::Read:
        return runner.Read(fileName, buffer, plan);
    case TimedPhase::Random:
        return runner.Random(fileName, buffer, plan, readWrite);
    }
    // Reached only by a value outside the three cases.
    return {};
}

// Opening an empty name fails with an error about the name, which hides why the file was never
// created. The creation's error replaces it, and the direct I/O flag is cleared because no real
// file refused it. Other outcomes pass through unchanged.
PhaseOutcome WithCreationReason(PhaseOutcome outcome, const char* fileName, DWORD creationError) {
    if (outcome.end == PhaseEnd::OpenFailed && fileName[0] == '\0' && creationError != 0) {
        outcome.error = creationError;
        outcome.directIoRefused = false;
    }
    return outcome;
}

namespace {

// The window's and the terminal's progress, told from the engine at depth's reports.
class ProgressAtDepth : public DepthSink {
public:
    ProgressAtDepth(ProgressSink& sink, std::int32_t stepCount)
        : sink_(sink), stepCount_(stepCount) {}
    void Progress(const DepthProgress& progress) override {
        // Capped so that the face never sees more steps than it was told of: 130 operations of 128
        // steps show as 128.
        const auto done = static_cast<std::int32_t>(
            std::min<std::uint64_t>(progress.operations, static_cast<std::uint64_t>(stepCount_)));
        sink_.Step({progress.phase, done, stepCount_, progress.elapsedMs,
                    static_cast<std::int32_t>(progress.bytes / 1024)});
    }

private:
    ProgressSink& sink_;
    std::int32_t stepCount_;
};

} // namespace

PhaseOutcome TimePhaseAtDepth(TimedPhase phase, const char* fileName, char* buffer,
                              const RunPlan& plan, bool readWrite, ProgressSink& sink,
                              const StopRequest& stop, PhaseClock clock) {
    const std::int32_t stepCount = plan.PhaseSteps(phase);
    // The step count is announced before the engine starts, so the face has it when the first Step
    // arrives.
    sink.PhaseStarting(phase, stepCount);
    ProgressAtDepth progress(sink, stepCount);
    const DepthJob job =
        RunPhaseJob(phase, plan, plan.depth, readWrite, buffer, clock.calendarSeconds());
    return RunAtDepth(fileName, job, progress, stop);
}
