// Pinning: the bench and what it starts stay on one CPU, and a CPU it may not use is refused.
// Each test pins a thread of its own, so the test process itself keeps all its CPUs.
#include "bench/bench_error.h"
#include "bench/cpu_pin.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

cpu_set_t Allowed() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    return allowed;
}

int HighestAllowed(const cpu_set_t& allowed) {
    int highest = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) highest = cpu;
    return highest;
}

// Runs the check on a thread of its own: affinity belongs to the thread that sets it.
template <typename Check> void OnOwnThread(Check check) {
    std::thread thread(check);
    thread.join();
}

TEST(BenchCpuPin, WithoutAChoiceTakesTheLowestAllowedCpuAndStaysOnIt) {
    const cpu_set_t before = Allowed();
    int lowest = -1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &before)) lowest = cpu;
    OnOwnThread([&] {
        EXPECT_EQ(PinToOneCpu(std::nullopt), lowest);
        const cpu_set_t after = Allowed();
        EXPECT_EQ(CPU_COUNT(&after), 1);
        EXPECT_TRUE(CPU_ISSET(lowest, &after));
    });
}

TEST(BenchCpuPin, AChosenCpuIsKeptByAProcessStartedAfterwards) {
    const int chosen = HighestAllowed(Allowed());
    OnOwnThread([&] {
        ASSERT_EQ(PinToOneCpu(chosen), chosen);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cpu_set_t inherited;
            CPU_ZERO(&inherited);
            const bool kept = sched_getaffinity(0, sizeof inherited, &inherited) == 0 &&
                              CPU_COUNT(&inherited) == 1 && CPU_ISSET(chosen, &inherited);
            _exit(kept ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
}

TEST(BenchCpuPin, ACpuTheBenchMayNotUseIsRefusedWithTheAllowedOnes) {
    const cpu_set_t before = Allowed();
    int outside = 0;
    while (outside < CPU_SETSIZE && CPU_ISSET(outside, &before))
        ++outside;
    ASSERT_LT(outside, CPU_SETSIZE);
    OnOwnThread([&] {
        try {
            PinToOneCpu(outside);
            ADD_FAILURE() << "CPU " << outside << " was taken";
        } catch (const BenchError& error) {
            EXPECT_NE(std::string(error.what()).find("CPU " + std::to_string(outside)),
                      std::string::npos)
                << error.what();
            std::string allowed;
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &before))
                    allowed += (allowed.empty() ? "" : ", ") + std::to_string(cpu);
            EXPECT_NE(std::string(error.what()).find("(" + allowed + ")"), std::string::npos)
                << error.what();
        }
        // Refused, it left the thread as it was.
        const cpu_set_t after = Allowed();
        EXPECT_TRUE(CPU_EQUAL(&after, &before));
    });
}

} // namespace
