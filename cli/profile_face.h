#pragma once
// What the terminal shows of a profile: a progress line on a terminal's standard error, the
// table's rows on standard output as each figure ends, and the engine's note once.

#include "engine/profile_run.h"

class ProfileFace : public ProfileObserver {
public:
    // printLines: the table goes to standard output (it does not when standard output carries
    // the JSON, text or CSV); showProgress: standard error is a terminal; notes: the engine's
    // note goes to standard error (not under --quiet).
    ProfileFace(bool printLines, bool showProgress, bool notes)
        : printLines_(printLines), showProgress_(showProgress), notes_(notes) {}
    ~ProfileFace() override { ClearProgress(); }
    ProfileFace(const ProfileFace&) = delete;
    ProfileFace& operator=(const ProfileFace&) = delete;

    void Filling(std::uint64_t fileBytes) override;
    void FillFailed(const PhaseRecord& fill, const PhaseOutcome& outcome) override;
    void FillFinished(const PhaseOutcome& outcome) override;
    void FigureStarting(const ProfileStep& step, std::size_t index, std::size_t count) override;
    void Progress(const DepthProgress& progress, std::uint32_t plannedMs) override;
    void FigureFinished(const ProfileFigureRecord& figure, const PhaseOutcome& outcome) override;

private:
    void ClearProgress();

    bool printLines_;
    bool showProgress_;
    bool notes_;
    bool progressDrawn_ = false;
    bool headerPrinted_ = false;
    std::string label_;           // of the job running: "writing the test file", a figure's name
    std::uint64_t fillBytes_ = 0; // the fill's bytes, for its percentage
};
