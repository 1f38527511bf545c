#pragma once
// The clocks a phase reads: the millisecond tick that times it, the same count read coarsely after
// every block to see whether events have waited too long, and the calendar seconds that seed the
// generator. Tests put in clocks of their own.

#include "platform/win_types.h"

#include <cstdint>

struct PhaseClock {
    DWORD (*tickMs)();
    DWORD (*coarseTickMs)();
    std::uint32_t (*calendarSeconds)();
};

PhaseClock SystemClock();
