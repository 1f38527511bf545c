#pragma once
// One profile: a test file written once in full, then each of the profile's figures measured for
// a fixed time, the reads first and then the writes. The flow knows no face: varnel-cli (and a
// window's worker thread) hear of it through a ProfileObserver and stop it through its
// StopRequest. The test file is deleted when the profile ends, on every path.

#include "engine/device_meter.h"
#include "engine/profile_figures.h"
#include "engine/profile_record.h"
#include "engine/test_file.h"
#include "platform/aligned_buffer.h"
#include "platform/storage_identity.h"

#include <optional>
#include <vector>

struct ProfileSettings {
    std::int32_t sizeMB = kProfileSizeMBDefault;
    std::uint32_t figureMs = kProfileSecondsDefault * 1000; // each figure's time
    CacheMode cacheMode = CacheMode::Disabled;
};

// The figures in the order a profile measures them: every read, then every write.
struct ProfileStep {
    ProfileFigure figure;
    TransferKind transfer = TransferKind::Read;
};
std::vector<ProfileStep> ProfileSteps();

class ProfileObserver {
public:
    virtual ~ProfileObserver() = default;
    // Before the test file is written in full, outside every figure's time.
    virtual void Filling(std::uint64_t /*fileBytes*/) {}
    // The fill failed or was stopped: no figure follows. The outcome says what the record does
    // not keep: that the file system refused direct access.
    virtual void FillFailed(const PhaseRecord& /*fill*/, const PhaseOutcome& /*outcome*/) {}
    // The file is written in full; the outcome names the engine that wrote it, which carries the
    // figures too.
    virtual void FillFinished(const PhaseOutcome& /*outcome*/) {}
    // Before each figure; index counts from 0 up to count - 1.
    virtual void FigureStarting(const ProfileStep& /*step*/, std::size_t /*index*/,
                                std::size_t /*count*/) {}
    // About every 100 ms during the fill and each figure, on the profile's thread.
    virtual void Progress(const DepthProgress& /*progress*/, std::uint32_t /*plannedMs*/) {}
    // After each figure, with what it measured and the outcome beyond the record (the engine
    // that ran, io_uring's refusal).
    virtual void FigureFinished(const ProfileFigureRecord& /*figure*/,
                                const PhaseOutcome& /*outcome*/) {}
};

struct ProfileResult {
    std::optional<PhaseRecord> failedFill; // set when the fill did not complete
    std::vector<ProfileFigureRecord> figures;
    // Every figure measured: no fault, no stop.
    bool Complete() const;
};

class ProfileRun {
public:
    explicit ProfileRun(const ProfileSettings& settings) : settings_(settings) {}
    ~ProfileRun() { End(); }
    ProfileRun(const ProfileRun&) = delete;
    ProfileRun& operator=(const ProfileRun&) = delete;

    // Set from anywhere (a signal handler, a window's Abort): the running figure stops within a
    // fraction of a second and no other starts.
    StopRequest& Stop() { return stop_; }

    // The data that writes send (1 MiB, aligned for direct I/O, from the generator); false when
    // the memory cannot be had.
    bool PrepareBuffer();
    // Has the system create the empty test file in the directory and finds the storage under it.
    void CreateTestFile(const char* directory, const SystemRoots& roots = {});
    const StorageIdentity& Storage() const { return storage_; }
    const char* FileName() const { return testFile_ ? testFile_->Name() : ""; }

    // Writes the file in full, then measures every figure; stops at the first that fails.
    ProfileResult Run(ProfileObserver& observer, EngineChoice choice = EngineChoice::Any);

    // Frees the buffer and deletes the test file.
    void End();

private:
    PhaseOutcome Measured(const DepthJob& job, ProfileObserver& observer, EngineChoice choice);

    ProfileSettings settings_;
    StopRequest stop_;
    AlignedBuffer buffer_;
    std::optional<TestFile> testFile_;
    std::optional<DeviceMeter> meter_;
    StorageIdentity storage_;
};

// The job that writes the whole file once, 1 MiB blocks with 8 in flight, flushed: the reads
// that follow never read a hole.
DepthJob ProfileFillJob(std::uint64_t fileBytes, DWORD openFlags, const char* writeData);

// The open flags of a profile's cache mode: direct I/O when the cache is disabled.
DWORD ProfileOpenFlags(CacheMode mode, AccessPattern access);
