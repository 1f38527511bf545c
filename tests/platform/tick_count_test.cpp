// The millisecond tick count and sleeping.
#include "platform/system_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <sys/time.h>

namespace {

// The seconds are widened to 64 bits before the multiplication, and only the sum is cut, so the
// result wraps cleanly every 2^32 ms, about 49.7 days.
std::uint32_t MonotonicMs32() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u);
}

TEST(PlatformTickCount, IsTheMonotonicClockInMillisecondsCutTo32Bits) {
    const std::uint32_t beforeMs = MonotonicMs32();
    const DWORD tickMs = GetTickCount();
    // The two readings bracket the tick. With 4294967294 before, a tick of 1 and 3 after, the
    // differences are 3 and 5, and the check holds across the wrap.
    const std::uint32_t afterMs = MonotonicMs32();
    // Unsigned differences, so a wrap between the readings still compares right.
    EXPECT_LE(static_cast<std::uint32_t>(tickMs - beforeMs), afterMs - beforeMs);
}

TEST(PlatformTickCount, NeverGoesBackwards) {
    DWORD previousMs = GetTickCount();
    for (int i = 0; i < 100000; ++i) {
        const DWORD nowMs = GetTickCount();
        // A step back by 1 ms gives 4294967295, far above 2^31, while a wrap forward gives a small
        // difference.
        ASSERT_LT(static_cast<std::uint32_t>(nowMs - previousMs), 1u << 31) << "went backwards";
        previousMs = nowMs;
    }
}

TEST(PlatformSleep, WaitsAtLeastTheTimeAndTicksFollow) {
    constexpr DWORD kSleepMs = 200;
    const auto start = std::chrono::steady_clock::now();
    const DWORD startMs = GetTickCount();
    Sleep(kSleepMs);
    const DWORD tickElapsedMs = GetTickCount() - startMs;
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    EXPECT_GE(elapsedMs, kSleepMs);
    EXPECT_LT(elapsedMs, kSleepMs + 5000);
    // Both clocks measured the same wait, read a moment apart.
    EXPECT_NEAR(static_cast<double>(tickElapsedMs), static_cast<double>(elapsedMs), 50.0);
}

void IgnoreAlarm(int) {}

TEST(PlatformSleep, SignalsDoNotCutItShort) {
    struct sigaction action {};
    action.sa_handler = IgnoreAlarm; // no SA_RESTART: the sleep sees EINTR
    struct sigaction previous {};
    // The handler goes in before the timer starts, because an unhandled SIGALRM ends the process.
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    // First expiry and interval are both 10,000 microseconds, so about 15 signals land within the
    // 150 ms sleep.
    itimerval every10Ms{{0, 10'000}, {0, 10'000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every10Ms, nullptr), 0);

    constexpr DWORD kSleepMs = 150;
    const auto start = std::chrono::steady_clock::now();
    Sleep(kSleepMs);
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count();

    // The timer stops before the old handler returns, so no late alarm meets the default action.
    // The expectations come after this cleanup.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(elapsedMs, kSleepMs);
    EXPECT_LT(elapsedMs, kSleepMs + 5000);
}

} // namespace
