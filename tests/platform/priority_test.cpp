// Raising the program's scheduling priority.
#include "platform/system_api.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Checks SetPriorityClass by the nice values the kernel reports. On Linux a getpriority call for
// process 0 reads the calling thread alone, so each thread has to ask for itself, and -1 is a
// valid answer as well as the error return. Raising needs root, so the refusal is tried in a
// forked child that gives up its rights.
int NiceOfThisThread() {
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

// Puts every thread back to normal priority however the test ends.
struct NormalPriorityAfterwards {
    ~NormalPriorityAfterwards() { SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
};

TEST(PlatformPriority, HighClassRaisesEveryThreadAndNormalRestores) {
    if (geteuid() != 0) GTEST_SKIP() << "raising priority needs root";
    const NormalPriorityAfterwards restore;

    // A thread that already runs must be raised too, not only the caller.
    std::promise<void> raised;
    std::promise<int> otherNice;
    std::thread other([&] {
        // Created before the class changes but reading its value only afterwards, so the thread
        // cannot simply have inherited a raised priority from its creator.
        raised.get_future().wait();
        otherNice.set_value(NiceOfThisThread());
    });

    const BOOL result = SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    // Set whether or not the call succeeded, as the other thread would otherwise wait forever and
    // the join with it.
    raised.set_value();
    const int niceOfOther = otherNice.get_future().get();
    other.join();

    EXPECT_TRUE(result) << SystemErrorText(GetLastError());
    EXPECT_EQ(NiceOfThisThread(), -10);
    EXPECT_EQ(niceOfOther, -10);

    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(NiceOfThisThread(), 0);
}

TEST(PlatformPriority, UnknownClassIsRefused) {
    const int niceBefore = NiceOfThisThread();
    SetLastError(0);
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x12345));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
    EXPECT_EQ(NiceOfThisThread(), niceBefore);
}

TEST(PlatformPriority, UnprivilegedRaiseIsRefusedWithTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    // The refusal needs an unprivileged process; a child drops to nobody and reports back.
    const int niceBefore = NiceOfThisThread();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // _exit ends the child without running the test program's exit handlers.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        if (SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS)) _exit(11);
        const DWORD error = GetLastError();
        if (error != EACCES && error != EPERM) _exit(12);
        // A child inherits its parent's nice value, so the figure taken before the fork is the
        // right one to compare with.
        _exit(getpriority(PRIO_PROCESS, 0) == niceBefore ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: could not drop privileges, 11: raise allowed, 12: wrong error, 13: nice moved";
}

} // namespace
