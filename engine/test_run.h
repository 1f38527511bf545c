#pragma once
// What one run owns: its data buffer and its test file, and the three phases on them. The test
// file is deleted when the run ends, on every path.

#include "engine/device_meter.h"
#include "engine/test_file.h"
#include "engine/timed_phases.h"
#include "platform/aligned_buffer.h"

#include <optional>

class TestRun {
public:
    explicit TestRun(const RunPlan& plan, PhaseClock clock = SystemClock())
        : plan_(plan), clock_(clock) {}

    // The data buffer (block size + 1 bytes, aligned for direct I/O), filled from the generator;
    // false when the memory cannot be had.
    bool PrepareBuffer();
    // Has the system create the empty test file in the directory, and finds the block device
    // whose counters each phase reads before and after it.
    void CreateTestFile(const char* directory);

    char* Buffer() const { return buffer_.get(); }
    const char* FileName() const { return testFile_ ? testFile_->Name() : ""; }
    // Why the system could not create the test file, 0 when it did.
    DWORD CreationError() const { return testFile_ ? testFile_->CreationError() : 0; }
    const RunPlan& Plan() const { return plan_; }
    // The folder's block device; none before CreateTestFile.
    const DeviceMeter* Meter() const { return meter_ ? &*meter_ : nullptr; }

    PhaseOutcome Write(PhaseRunner& runner);
    PhaseOutcome Read(PhaseRunner& runner);
    PhaseOutcome Random(PhaseRunner& runner, bool readWrite);

    // Frees the buffer and deletes the test file.
    void End();

private:
    RunPlan plan_;
    PhaseClock clock_;
    AlignedBuffer buffer_;
    std::optional<TestFile> testFile_;
    std::optional<DeviceMeter> meter_;
};

// A test file the system could not create has no name: its creation's reason is the open's.
PhaseOutcome WithCreationReason(PhaseOutcome outcome, const char* fileName, DWORD creationError);
