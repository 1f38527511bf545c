// A file system that takes no direct I/O: the failed open says so, so that the faces can tell the
// user that the cached mode works there.
#include "engine/timed_phases.h"
#include "engine_fixtures.h"
#include "platform/private_mount.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// One cache mode and whether a ramfs file is expected to open under it; the test branches on opens
// to choose its checks.
struct RefusalCase {
    const char* name;
    CacheMode mode;
    bool opens;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectIoRefusal : public PrivateMountTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DirectIoRefusal, RamfsRefusesOnlyTheUncachedOpen) {
    const RefusalCase& c = GetParam();
    const std::string point = scratch_.file("ramfs");
    ASSERT_EQ(mkdir(point.c_str(), 0700), 0);
    // The streamed errno text tells a refused mount, for instance for lack of privilege, from a
    // fault in the engine.
    ASSERT_EQ(mount("varnel-test", point.c_str(), "ramfs", 0, nullptr), 0) << std::strerror(errno);
    RunSettings options;
    options.cacheMode = c.mode;
    // 64 blocks of 64 KB, 4 MB in all. The buffer below holds 65 KB, so one block fits with 1 KB
    // to spare.
    const RunPlan plan = PlanPhases(64, 64, options);
    std::vector<char> buffer(65 * 1024);
    RecordingSink sink;
    StopRequest stop;
    // The fake clock moves 1 ms at each read, so the phase's times do not depend on the machine.
    // Its state is static, and Make resets it for each case.
    PhaseRunner runner(sink, stop, FakeClock::Make(1));
    const std::string path = point + "/VRNramfs.tmp";
    const PhaseOutcome outcome = runner.Write(path.c_str(), buffer.data(), plan);
    // The outcome is already held by value, so the mount can go before the checks. MNT_DETACH
    // takes it out of the tree at once, even if something still holds it busy.
    umount2(point.c_str(), MNT_DETACH);
    if (c.opens) {
        EXPECT_TRUE(outcome.Done());
    } else {
        EXPECT_EQ(outcome.end, PhaseEnd::OpenFailed);
        // Linux answers EINVAL when a file system does not support O_DIRECT; the separate flag
        // spares callers from reading that meaning into the number.
        EXPECT_EQ(outcome.error, static_cast<DWORD>(EINVAL));
        EXPECT_TRUE(outcome.directIoRefused);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectIoRefusal,
                         testing::Values(RefusalCase{"Disabled", CacheMode::Disabled, false},
                                         RefusalCase{"Enabled", CacheMode::Enabled, true},
                                         RefusalCase{"Temp", CacheMode::Temp, true}),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters and digits.
                             return std::string(info.param.name);
                         });

TEST(OpenFailure, ReasonOtherThanDirectIoIsNotTakenForIt) {
    RecordingSink sink;
    StopRequest stop;
    PhaseRunner runner(sink, stop, FakeClock::Make(1));
    std::vector<char> buffer(65 * 1024);
    // The parent folder does not exist, so the open fails with ENOENT whatever the cache mode, and
    // a failed open alone must not set the flag.
    const PhaseOutcome outcome =
        runner.Read("/nonexistent/varnel/VRN.tmp", buffer.data(), PlanPhases(64, 64, {}));
    EXPECT_EQ(outcome.end, PhaseEnd::OpenFailed);
    EXPECT_EQ(outcome.error, static_cast<DWORD>(ENOENT));
    EXPECT_FALSE(outcome.directIoRefused);
}

} // namespace
