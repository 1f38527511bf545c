/*
 * Redraws one terminal line as a phase advances, taking the time left from the average pace so
 * far; Clear wipes the line only if one was drawn.
 */
#include "cli/terminal_progress.h"

#include "engine/result_lines.h"

#include <cstdio>

void TerminalProgress::PhaseStarting(TimedPhase phase, std::int32_t) {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K%s ...", PhaseLabel(phase));
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::Draw(const PhaseProgress& progress) {
    if (!shown_) return;
    const std::int64_t done = std::int64_t{progress.index} + 1;
    const int percent = static_cast<int>(done * 100 / progress.stepCount);
    const double rateMBPerS =
        RateMBPerSecond(static_cast<std::uint64_t>(progress.measuredKB) * 1024, progress.elapsedMs);
    // The steps left are assumed to take as long as those done: 25 of 100 steps in 5000 ms leave
    // 5000 * 75 / 25 / 1000 = 15 s.
    const std::int64_t leftSeconds =
        static_cast<std::int64_t>(progress.elapsedMs) * (progress.stepCount - done) / done / 1000;
    std::fprintf(stderr, "\r\033[K%s %3d%%  %.1f MB/s  %lld:%02lld left",
                 PhaseLabel(progress.phase), percent, rateMBPerS,
                 static_cast<long long>(leftSeconds / 60),
                 static_cast<long long>(leftSeconds % 60));
    std::fflush(stderr);
    drawn_ = true;
}

void TerminalProgress::Clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}
