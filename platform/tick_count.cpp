// The millisecond tick count and sleeping.
#include "platform/system_api.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sched.h>

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto elapsedMs = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<DWORD>(elapsedMs); // wraps after 49.7 days, as callers expect
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // Sleeping until an absolute time keeps signal interruptions from stretching the wait.
    timespec wakeAt{};
    clock_gettime(CLOCK_MONOTONIC, &wakeAt);
    wakeAt.tv_sec += static_cast<time_t>(milliseconds / 1000u);
    wakeAt.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1'000'000L;
    if (wakeAt.tv_nsec >= 1'000'000'000L) {
        wakeAt.tv_sec += 1;
        wakeAt.tv_nsec -= 1'000'000'000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wakeAt, nullptr) == EINTR) {
    }
}
