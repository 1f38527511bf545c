#include "cli/profile_face.h"

#include "cli/run_report.h"
#include "engine/profile_text.h"
#include "engine/result_lines.h"
#include "platform/console.h"

#include <algorithm>
#include <cstdio>

void ProfileFace::Filling(std::uint64_t fileBytes) {
    label_ = "Writing the test file";
    fillBytes_ = fileBytes;
}

void ProfileFace::FillFailed(const PhaseRecord& fill, const PhaseOutcome& outcome) {
    ClearProgress();
    if (printLines_) std::printf("Writing the test file: %s\n", fill.line.c_str());
    if (!fill.error.empty()) std::fprintf(stderr, "varnel-cli: %s\n", fill.error.c_str());
    // The fill is the first to open the file: where direct access is refused, it is here.
    if (outcome.end == PhaseEnd::OpenFailed && outcome.directIoRefused)
        std::fprintf(stderr, "varnel-cli: the file system refuses direct access; --cache enabled "
                             "tests through the cache instead.\n");
    std::fflush(stdout);
}

void ProfileFace::FillFinished(const PhaseOutcome& outcome) {
    ClearProgress();
    // Said once, before the table: what carried the operations (the fill's engine carries the
    // figures too).
    if (notes_) std::fprintf(stderr, "%s\n", EngineNote(outcome, "the figures", false).c_str());
}

void ProfileFace::FigureStarting(const ProfileStep& step, std::size_t, std::size_t) {
    label_ = ProfileFigureName(step.figure, step.transfer);
    fillBytes_ = 0;
    // The header stands on a line of its own, after the progress line and the engine's note.
    ClearProgress();
    if (printLines_ && !headerPrinted_) {
        std::printf("%s\n", ProfileTableHeader().c_str());
        std::fflush(stdout);
        headerPrinted_ = true;
    }
}

void ProfileFace::Progress(const DepthProgress& progress, std::uint32_t plannedMs) {
    // A reader of standard output that has gone stops the profile as a write to it would,
    // without waiting for the figure's row.
    if (StandardOutputClosed()) RaiseBrokenPipe();
    if (!showProgress_) return;
    const std::uint64_t percent =
        plannedMs > 0    ? std::min<std::uint64_t>(progress.elapsedMs * 100ull / plannedMs, 100)
        : fillBytes_ > 0 ? progress.bytes * 100 / fillBytes_
                         : 0;
    std::fprintf(stderr, "\r\033[K%s %3llu%%  %.1f MB/s", label_.c_str(),
                 static_cast<unsigned long long>(percent),
                 static_cast<double>(RateMBPerSecond(progress.bytes, progress.elapsedMs)));
    std::fflush(stderr);
    progressDrawn_ = true;
}

void ProfileFace::FigureFinished(const ProfileFigureRecord& figure, const PhaseOutcome& outcome) {
    ClearProgress();
    if (outcome.end == PhaseEnd::OpenFailed && outcome.directIoRefused)
        std::fprintf(stderr, "varnel-cli: the file system refuses direct access; --cache enabled "
                             "tests through the cache instead.\n");
    if (!figure.result.error.empty())
        std::fprintf(stderr, "varnel-cli: %s\n", figure.result.error.c_str());
    if (!printLines_) return;
    std::printf("%s\n", ProfileTableRow(figure).c_str());
    std::fflush(stdout);
}

void ProfileFace::ClearProgress() {
    if (!progressDrawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    progressDrawn_ = false;
}
