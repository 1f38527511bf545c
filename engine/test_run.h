#pragma once
// One run: its plan, its data buffer, its test file and its stop request, and the three timed
// phases in order through one phase routine. The window and varnel-cli both drive it and hear of
// it as a RunObserver. The test file is deleted when the run ends, on every path.

#include "engine/device_meter.h"
#include "engine/run_observer.h"
#include "engine/test_file.h"
#include "engine/timed_phases.h"
#include "platform/aligned_buffer.h"
#include "platform/storage_identity.h"

#include <optional>

class TestRun {
public:
    explicit TestRun(const RunPlan& plan, PhaseClock clock = SystemClock())
        : plan_(plan), clock_(clock), randomReadWrite_(plan.randomReadWrite) {}

    // Set by the face (Abort, a close request, a termination signal); the running phase stops
    // after its current block and the run after that phase.
    StopRequest& Stop() { return stop_; }

    // The data buffer (block size + 1 bytes, aligned for direct I/O), filled from the generator;
    // false when the memory cannot be had.
    bool PrepareBuffer();
    // Has the system create the empty test file in the directory, and finds the storage under
    // it: the block device whose counters each phase reads before and after it, and the disks.
    void CreateTestFile(const char* directory, const SystemRoots& roots = {});

    // The phases in order, each reported to the observer; the run stops at the first phase that
    // ends without a time.
    MeasuredRun RunPhases(RunObserver& observer);

    // Frees the buffer and deletes the test file.
    void End();

    const RunPlan& Plan() const { return plan_; }
    // The random mode the random phase used: the face's answer as it began (the window's button
    // may have changed since the run started); the plan's before that phase.
    bool RandomReadWrite() const { return randomReadWrite_; }
    const char* FileName() const { return testFile_ ? testFile_->Name() : ""; }
    char* Buffer() const { return buffer_.get(); }
    // Why the system could not create the test file, 0 when it did.
    DWORD CreationError() const { return testFile_ ? testFile_->CreationError() : 0; }
    // The folder's block device; none before CreateTestFile.
    const DeviceMeter* Meter() const { return meter_ ? &*meter_ : nullptr; }
    // The folder's storage as the system states it; empty before CreateTestFile.
    const StorageIdentity& Storage() const { return storage_; }

private:
    PhaseRecord RunPhase(TimedPhase phase, RunObserver& observer, PhaseOutcome& outcome);

    RunPlan plan_;
    PhaseClock clock_;
    bool randomReadWrite_;
    StopRequest stop_;
    AlignedBuffer buffer_;
    std::optional<TestFile> testFile_;
    std::optional<DeviceMeter> meter_;
    StorageIdentity storage_;
};

// The one phase routine: times one phase on the named file with the buffer, reporting to the
// observer, and returns its outcome. readWrite is the random phase's mode.
PhaseOutcome TimePhase(TimedPhase phase, const char* fileName, char* buffer, const RunPlan& plan,
                       bool readWrite, ProgressSink& sink, const StopRequest& stop,
                       PhaseClock clock = SystemClock());

// The same phase by the engine at depth, for a plan that is not the classic one.
PhaseOutcome TimePhaseAtDepth(TimedPhase phase, const char* fileName, char* buffer,
                              const RunPlan& plan, bool readWrite, ProgressSink& sink,
                              const StopRequest& stop, PhaseClock clock = SystemClock());

// A test file the system could not create has no name: its creation's reason is the open's.
PhaseOutcome WithCreationReason(PhaseOutcome outcome, const char* fileName, DWORD creationError);
