/*
 * Draws the state of one long write as a single terminal line. Each Step or Pump reaches Draw,
 * which queues a point, drops those too old for the speed window and hands the resulting speed to
 * SustainedProgressText. That function only builds the text; drawn_ tells Clear whether there is a
 * line to wipe.
 */
#include "cli/sustained_progress.h"

#include "engine/byte_units.h"
#include "engine/curve_reading.h"
#include "engine/decimal_text.h"

#include <cstdio>

namespace {

constexpr std::uint32_t kSpeedWindowMs = 1000;

} // namespace

std::string DurationText(std::uint64_t seconds) {
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string SustainedProgressText(std::uint64_t doneBytes, std::uint64_t totalBytes,
                                  double mbPerSecond, std::uint32_t elapsedMs) {
    std::string text = FixedDecimal(Gigabytes(doneBytes), 1) + " of " +
                       FixedDecimal(Gigabytes(totalBytes), 1) + " GB  " +
                       CurveSpeedText(mbPerSecond) + "  " + DurationText(elapsedMs / 1000) +
                       " elapsed  ";
    // Should the count pass the total, the unsigned difference would wrap to a huge amount.
    const std::uint64_t leftBytes = totalBytes > doneBytes ? totalBytes - doneBytes : 0;
    // MB over MB/s gives seconds: 10,240 MB left at 512 MB/s shows 0:20. On the first draw the
    // speed is still 0 and cannot divide.
    if (mbPerSecond > 0)
        text +=
            DurationText(static_cast<std::uint64_t>(Megabytes(leftBytes) / mbPerSecond)) + " left";
    else
        text += "--:-- left";
    return text;
}

void SustainedProgress::Draw(const PhaseProgress& progress) {
    if (!shown_) return;
    const std::uint64_t bytes = static_cast<std::uint64_t>(progress.measuredKB) * 1024 +
                                static_cast<std::uint64_t>(blockSizeBytes_);
    lastSecond_.push_back({progress.elapsedMs, bytes});
    // Once there is one, the front becomes the newest point at least a second old: with points at
    // 0, 400, 900 and 1400 ms, 0 is dropped and the speed spans 400 to 1400.
    while (lastSecond_.size() > 2 &&
           progress.elapsedMs - lastSecond_[1].elapsedMs >= kSpeedWindowMs)
        lastSecond_.pop_front();
    const Point& first = lastSecond_.front();
    const std::uint32_t spanMs = progress.elapsedMs - first.elapsedMs;
    const double mbPerSecond = spanMs > 0 ? Megabytes(bytes - first.bytes) / (spanMs / 1000.0) : 0;
    std::fprintf(
        stderr, "\r\033[K%s",
        SustainedProgressText(bytes, totalBytes_, mbPerSecond, progress.elapsedMs).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void SustainedProgress::Clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    drawn_ = false;
}
