#pragma once
// The clocks a phase reads: the millisecond tick that times it and the calendar seconds that seed
// the generator. Tests put in clocks of their own.

#include "platform/win_types.h"

#include <cstdint>

struct PhaseClock {
    DWORD (*tickMs)();
    std::uint32_t (*calendarSeconds)();
};

PhaseClock SystemClock();
