#include "engine/test_run.h"

#include "engine/generator.h"

namespace {

// The counters are read outside the phase's call, so outside its clock: they do not change its
// figures.
template <typename Phase> PhaseOutcome Metered(std::optional<DeviceMeter>& meter, Phase phase) {
    if (meter) meter->Start();
    PhaseOutcome outcome = phase();
    if (meter) outcome.deviceBytes = meter->BytesSinceStart();
    return outcome;
}

} // namespace

bool TestRun::PrepareBuffer() {
    buffer_ = AllocateAligned(static_cast<std::size_t>(plan_.blockSizeBytes) + 1);
    if (!buffer_) return false;
    FillRandomBufferSeeded(buffer_.get(), static_cast<std::uint32_t>(plan_.blockSizeBytes),
                           clock_.calendarSeconds());
    return true;
}

void TestRun::CreateTestFile(const char* directory) {
    meter_.emplace(directory);
    testFile_.emplace(directory);
}

PhaseOutcome TestRun::Write(PhaseRunner& runner) {
    return Metered(meter_, [&] {
        return WithCreationReason(runner.Write(FileName(), buffer_.get(), plan_), FileName(),
                                  CreationError());
    });
}

PhaseOutcome TestRun::Read(PhaseRunner& runner) {
    return Metered(meter_, [&] { return runner.Read(FileName(), buffer_.get(), plan_); });
}

PhaseOutcome TestRun::Random(PhaseRunner& runner, bool readWrite) {
    return Metered(meter_,
                   [&] { return runner.Random(FileName(), buffer_.get(), plan_, readWrite); });
}

void TestRun::End() {
    buffer_.reset();
    if (testFile_) testFile_->Delete();
}

PhaseOutcome WithCreationReason(PhaseOutcome outcome, const char* fileName, DWORD creationError) {
    if (outcome.end == PhaseEnd::OpenFailed && fileName[0] == '\0' && creationError != 0) {
        outcome.error = creationError;
        outcome.directIoRefused = false;
    }
    return outcome;
}
