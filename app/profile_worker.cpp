/*
 * Runs one drive profile from start to end and turns its callbacks into signals. Run starts the
 * record, has the test file created and hands the engine a relay that lives on Run's stack. The
 * relay emits the worker's signals as steps happen and keeps one failure sentence. Run then moves
 * the figures into the record, ends the profile and emits Finished with the record and that
 * sentence.
 */
#include "app/profile_worker.h"

#include "engine/phase_outcome.h"
#include "engine/profile_figures.h"
#include "engine/record_facts.h"

#include <algorithm>

namespace {

// Hears the profile on the worker's thread and passes it on as the worker's signals.
class WorkerRelay : public ProfileObserver {
public:
    explicit WorkerRelay(TProfileWorker& worker) : worker_(worker) {}

    // The first failure's sentence, for the window's message.
    QString failure;

    void Filling(std::uint64_t fileBytes) override {
        fillBytes_ = fileBytes;
        emit worker_.Filling(fileBytes);
    }
    // Sets the sentence unconditionally, while FigureFinished fills only an empty one, so a failed
    // fill remains the reported cause.
    void FillFailed(const PhaseRecord& fill, const PhaseOutcome& outcome) override {
        failure = QStringLiteral("Writing the test file failed: %1.")
                      .arg(QString::fromStdString(fill.error.empty() ? fill.line : fill.error));
        if (outcome.end == PhaseEnd::OpenFailed && outcome.directIoRefused)
            failure += QStringLiteral(" The file system of the test folder does not support "
                                      "uncached access, which the profile needs to measure the "
                                      "disk rather than the cache.");
    }
    void FigureStarting(const ProfileStep& step, std::size_t index, std::size_t count) override {
        // The fill is over; without the reset, a figure with no planned time would be measured
        // against the file's size.
        fillBytes_ = 0;
        emit worker_.FigureStarting(
            QString::fromStdString(ProfileFigureName(step.figure, step.transfer)),
            static_cast<int>(index), static_cast<int>(count));
    }
    void Progress(const DepthProgress& progress, std::uint32_t plannedMs) override {
        std::uint64_t permille = 0;
        std::uint32_t leftMs = 0;
        if (plannedMs > 0) {
            // With 2500 of 10000 ms gone this gives 250 and 7500 ms left. A step that overruns
            // stays at 1000 with 0 left, since the unsigned subtraction would wrap.
            permille = std::min<std::uint64_t>(progress.elapsedMs * 1000ull / plannedMs, 1000);
            leftMs = progress.elapsedMs < plannedMs ? plannedMs - progress.elapsedMs : 0;
        } else if (fillBytes_ > 0) {
            // The + 1 keeps the divisor above zero for files under 1000 bytes. It also makes a
            // full 1 GiB file end at 999: 1073741824 / 1073742.
            permille = std::min<std::uint64_t>(progress.bytes / (fillBytes_ / 1000 + 1), 1000);
        }
        emit worker_.Progress(static_cast<int>(permille), leftMs);
    }
    void FigureFinished(const ProfileFigureRecord& figure, const PhaseOutcome& outcome) override {
        // Refused direct access is tested before the figure's own error, so its explanation wins
        // when both are present.
        if (failure.isEmpty() && outcome.end == PhaseEnd::OpenFailed && outcome.directIoRefused)
            failure = QStringLiteral("The folder's file system refuses direct access, which "
                                     "the profile needs to measure the disk rather than the "
                                     "cache.");
        else if (failure.isEmpty() && !figure.result.error.empty())
            failure =
                QStringLiteral("%1 failed: %2")
                    .arg(QString::fromStdString(ProfileFigureName(figure.figure, figure.transfer)),
                         QString::fromStdString(figure.result.error));
        emit worker_.FigureFinished(figure);
    }

private:
    TProfileWorker& worker_;
    std::uint64_t fillBytes_ = 0;
};

} // namespace

TProfileWorker::TProfileWorker(std::string directory, const ProfileSettings& settings)
    : directory_(std::move(directory)), settings_(settings),
      profile_(std::make_unique<ProfileRun>(settings)) {}

TProfileWorker::~TProfileWorker() = default;

// The profile exists from construction on, so a stop can be requested before Run has begun.
void TProfileWorker::Stop() {
    profile_->Stop().Request();
}

void TProfileWorker::Run() {
    RunSettings runSettings;
    runSettings.testSizeMB = settings_.sizeMB;
    runSettings.cacheMode = settings_.cacheMode;
    runSettings.randomReadWrite = false;
    RunRecord record = StartRecord(runSettings, 1);
    record.kind = RecordKind::Profile;
    // Each figure names its own block size, depth and threads.
    record.settings.blockKB = 0;
    record.settings.figureMs = settings_.figureMs;

    WorkerRelay relay(*this);
    if (!profile_->PrepareBuffer()) {
        relay.failure = QStringLiteral("Not enough memory");
    } else {
        profile_->CreateTestFile(directory_.c_str());
        record.storage = profile_->Storage();
        ProfileResult result = profile_->Run(relay);
        record.figures = std::move(result.figures);
    }
    // The file is gone before the window hears of the end.
    profile_->End();
    EndRecord(record);
    // A stop is the user's (or the program's) own doing, not a failure.
    if (profile_->Stop().Requested()) relay.failure.clear();
    // Reached without a buffer too, then with no figures in the record. The sentence is empty
    // after a stop as well as after success.
    emit Finished(record, relay.failure);
}
