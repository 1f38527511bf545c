#pragma once
// What a timed phase ended with: its time, an abort with the figures so far, or a failed open or
// transfer with the system's reason.

#include "platform/win_types.h"

#include <cstdint>
#include <optional>

enum class TimedPhase { Write, Read, Random };

enum class PhaseEnd { Done, Aborted, OpenFailed, TransferFailed };

struct PhaseOutcome {
    PhaseEnd end = PhaseEnd::Done;
    // Done: the measured time, at least 1 ms. Aborted: the time until the abort was seen.
    DWORD elapsedMs = 0;
    // Aborted: the KB measured so far, one operation fewer than were performed.
    std::int32_t measuredKB = 0;
    // OpenFailed, TransferFailed: the system's reason; 0 when a transfer fell short without one.
    DWORD error = 0;
    // TransferFailed: the failed operation was a write (or the flush).
    bool writing = false;
    // OpenFailed: the file system refused uncached (direct) access to the file.
    bool directIoRefused = false;
    // Bytes the folder's block device read and wrote from just before the open to just after
    // the close, outside the measured time; none when the folder has no device or no meter ran.
    std::optional<std::uint64_t> deviceBytes;

    bool Done() const { return end == PhaseEnd::Done; }
};

const char* PhaseName(TimedPhase phase); // "write", "read", "random"
