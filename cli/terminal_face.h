#pragma once
// varnel-cli's face of a run: the progress line while a phase runs, and as each phase ends its
// result line, what the device moved and the verdict where the disk did not carry the figure.

#include "cli/terminal_progress.h"
#include "engine/run_observer.h"

class TerminalFace : public RunObserver {
public:
    // printLines: the result lines go to standard output (not when it carries the JSON); notes:
    // the engine's note goes to standard error (not under --quiet).
    TerminalFace(TerminalProgress& progress, bool printLines, bool notes)
        : progress_(progress), printLines_(printLines), notes_(notes) {}

    // The storage of the run now beginning, for the device lines.
    void SetStorage(const StorageIdentity& storage) { storage_ = &storage; }
    // The run's block size, for the device lines.
    void SetBlockSize(std::int64_t blockSizeBytes) { blockSizeBytes_ = blockSizeBytes; }
    // The depth the run asked for, to say so where another ran.
    void SetDepth(const DepthSettings& asked) { askedDepth_ = asked; }

    void PhaseStarting(TimedPhase phase, std::int32_t stepCount) override {
        progress_.PhaseStarting(phase, stepCount);
    }
    void Step(const PhaseProgress& progress) override {
        WatchOutput();
        progress_.Step(progress);
    }
    void Pump(const PhaseProgress& progress) override {
        WatchOutput();
        progress_.Pump(progress);
    }
    void PhaseFinished(const PhaseRecord& record, const PhaseOutcome& outcome) override;

private:
    TerminalProgress& progress_;
    bool printLines_;
    bool notes_;
    const StorageIdentity* storage_ = nullptr;
    std::int64_t blockSizeBytes_ = 0;
    DepthSettings askedDepth_;
    bool deviceNoted_ = false;
    bool engineNoted_ = false;

    // A reader of standard output that has gone stops the run as the write to it would, without
    // waiting for the next line to be written.
    static void WatchOutput();
};
