#pragma once
// The clocks a phase reads: the millisecond tick that times it (and its line), the monotonic
// nanoseconds beside it, and the calendar seconds that seed the generator. Tests put in clocks
// of their own.

#include "platform/win_types.h"

#include <cstdint>

struct PhaseClock {
    DWORD (*tickMs)();
    std::uint32_t (*calendarSeconds)();
    // The monotonic clock in ns, which a phase's rates come from; none where a test's tick
    // stands in (the rates then come from the tick's milliseconds).
    std::uint64_t (*monotonicNs)() = nullptr;
};

PhaseClock SystemClock();
