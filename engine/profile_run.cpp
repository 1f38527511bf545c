/*
 * Carries one profile from an empty test file to its list of judged figures. PrepareBuffer and
 * CreateTestFile come before Run, which fills the file, then turns each step into a job, measures
 * it, records it, judges it and tells the observer. The fill and the figures go through the same
 * measuring path, so both report progress and device traffic alike. One buffer serves all jobs,
 * and End releases it together with the file.
 */
#include "engine/profile_run.h"

#include "engine/generator.h"
#include "engine/profile_record.h"
#include "engine/run_plan.h"
#include "engine/verdict.h"

#include <ctime>

namespace {

constexpr std::int32_t kBlockBytes1MiB = 1024 * 1024;
constexpr DepthSettings kFillDepth{8, 1};

// The observer hears a job's progress with the time it was planned to take.
class ProgressRelay : public DepthSink {
public:
    // Holds a reference, so the observer must outlive the relay; Measured makes a new one for each
    // job.
    ProgressRelay(ProfileObserver& observer, std::uint32_t plannedMs)
        : observer_(observer), plannedMs_(plannedMs) {}
    void Progress(const DepthProgress& progress) override {
        observer_.Progress(progress, plannedMs_);
    }

private:
    ProfileObserver& observer_;
    std::uint32_t plannedMs_;
};

} // namespace

std::vector<ProfileStep> ProfileSteps() {
    std::vector<ProfileStep> steps;
    // The direction is the outer loop: four figures give eight steps, with indexes 0 to 3 reading
    // and 4 to 7 writing. The writes thus cannot disturb what the reads find.
    for (TransferKind transfer : {TransferKind::Read, TransferKind::Write})
        for (const ProfileFigure& figure : kProfileFigures)
            steps.push_back({figure, transfer});
    return steps;
}

bool ProfileResult::Complete() const {
    // The count matters as well as the ends: a stop between two figures leaves a shorter list in
    // which every entry is Done.
    if (failedFill || figures.size() != ProfileSteps().size()) return false;
    for (const ProfileFigureRecord& figure : figures)
        if (figure.result.end != PhaseEnd::Done) return false;
    return true;
}

DWORD ProfileOpenFlags(CacheMode mode, AccessPattern access) {
    return CacheFlags(CacheOptionsOf(mode, false), access == AccessPattern::Sequential
                                                       ? FILE_FLAG_SEQUENTIAL_SCAN
                                                       : FILE_FLAG_RANDOM_ACCESS);
}

DepthJob ProfileFillJob(std::uint64_t fileBytes, DWORD openFlags, const char* writeData) {
    DepthJob job;
    job.phase = TimedPhase::Write;
    job.access = AccessPattern::Sequential;
    job.transfer = TransferKind::Write;
    job.blockSizeBytes = kBlockBytes1MiB;
    job.fileBlocks = fileBytes / kBlockBytes1MiB;
    // The fill ends by count, not by time: one operation per block, so 1024 for a 1 GiB file.
    job.operationCount = job.fileBlocks;
    job.depth = kFillDepth;
    job.openFlags = openFlags;
    job.create = true;
    // On the disk before the reads: a read of the profile then finds what a read of any file
    // written earlier would.
    job.flush = true;
    job.writeData = writeData;
    return job;
}

bool ProfileRun::PrepareBuffer() {
    // Must succeed before Run, which hands this pointer to the fill and to every figure.
    buffer_ = AllocateAligned(kBlockBytes1MiB + 1);
    if (!buffer_) return false;
    FillRandomBufferSeeded(buffer_.get(), kBlockBytes1MiB,
                           static_cast<std::uint32_t>(std::time(nullptr)));
    return true;
}

void ProfileRun::CreateTestFile(const char* directory, const SystemRoots& roots) {
    // One look at the storage: the counters read the devices the identity names.
    storage_ = IdentifyStorage(directory, roots);
    meter_.emplace(storage_, roots);
    testFile_.emplace(directory);
}

// Brackets one job with the device counters: started before it, read after it. Without a meter the
// outcome is returned as RunAtDepth left it.
PhaseOutcome ProfileRun::Measured(const DepthJob& job, ProfileObserver& observer,
                                  EngineChoice choice) {
    // The counters are read outside the figure's clock: they do not change its figures.
    if (meter_) meter_->Start();
    ProgressRelay relay(observer, job.durationMs);
    PhaseOutcome outcome = RunAtDepth(FileName(), job, relay, stop_, choice);
    if (meter_) {
        outcome.deviceQueueDepth = meter_->QueueDepthSinceStart();
        meter_->CountMovedInto(outcome);
    }
    return outcome;
}

ProfileResult ProfileRun::Run(ProfileObserver& observer, EngineChoice choice) {
    ProfileResult result;
    // Widened before multiplying, since 2048 MB is already 2147483648 bytes, one more than a
    // signed 32-bit integer holds.
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(settings_.sizeMB) * kBlockBytes1MiB;

    observer.Filling(fileBytes);
    const DepthJob fill = ProfileFillJob(
        fileBytes, ProfileOpenFlags(settings_.cacheMode, AccessPattern::Sequential), buffer_.get());
    PhaseOutcome filled = Measured(fill, observer, choice);
    // When the file could not be created its name is empty, and opening that name fails with an
    // error of its own. The creation error is the real cause, so it replaces the other, and the
    // refusal of direct access is cleared because no real file was tried.
    if (FileName()[0] == '\0' && testFile_ && testFile_->CreationError() != 0 &&
        filled.end == PhaseEnd::OpenFailed) {
        filled.error = testFile_->CreationError();
        filled.directIoRefused = false;
    }
    if (!filled.Done()) {
        result.failedFill = RecordProfileFigure(TimedPhase::Write, filled);
        observer.FillFailed(*result.failedFill, filled);
        return result;
    }
    observer.FillFinished(filled);

    const std::vector<ProfileStep> steps = ProfileSteps();
    // A stop seen here ends the profile without a record for the next step; a figure that did not
    // finish is recorded first and then ends the loop below.
    for (std::size_t i = 0; i < steps.size() && !stop_.Requested(); ++i) {
        const ProfileStep& step = steps[i];
        observer.FigureStarting(step, i, steps.size());
        // The seed depends only on the step's index, and i + 1 keeps the first one from being
        // zero. The multiplication may wrap, which is well defined for unsigned values.
        const DepthJob job =
            ProfileJob(step.figure, step.transfer, fileBytes, settings_.figureMs,
                       ProfileOpenFlags(settings_.cacheMode, step.figure.access), buffer_.get(),
                       // Each figure its own positions, the same from profile to profile.
                       0x9E3779B97F4A7C15ull * (i + 1));
        const PhaseOutcome outcome = Measured(job, observer, choice);
        ProfileFigureRecord record{step.figure, step.transfer,
                                   RecordProfileFigure(job.phase, outcome)};
        // Judged before it is stored, because push_back keeps a copy and the observer is shown
        // that copy with its verdict.
        JudgeProfileFigure(storage_, job.openFlags, record);
        result.figures.push_back(record);
        observer.FigureFinished(result.figures.back(), outcome);
        if (!outcome.Done()) break;
    }
    return result;
}

// Also called by the destructor, so it can run twice; testFile_ stays set, and Delete is then
// called again. Run needs a new buffer after this.
void ProfileRun::End() {
    buffer_.reset();
    if (testFile_) testFile_->Delete();
}
