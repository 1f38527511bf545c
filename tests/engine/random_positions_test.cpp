// The random phase addresses blocks by 64-bit offsets: on a sparse file of tens of gigabytes, the
// one write of a phase stopped at once lands exactly at its drawn block, past 2 and 4 GiB.
#include "engine/generator.h"
#include "engine/timed_phases.h"
#include "engine_fixtures.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

namespace {

constexpr std::int32_t kBlockKB = 2048; // 2 MiB blocks
constexpr std::int64_t kBlockBytes = std::int64_t{kBlockKB} * 1024;
constexpr std::int32_t kBlockCount = 40000; // 4000 operations over blocks 0..3999: up to 8 GiB

struct PositionCase {
    const char* name;
    std::int64_t lowestOffset;  // the drawn block starts at or past this offset
    std::int64_t highestOffset; // and before this one
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

class RandomPositions : public testing::TestWithParam<PositionCase> {
protected:
    // A seed whose first draw, modulo the operation count, puts the block in the case's range.
    static std::uint32_t SeedFor(const PositionCase& c, std::int64_t& offset) {
        for (std::uint32_t seed = 1;; ++seed) {
            SeedGenerator(seed);
            offset = (DrawRandom() % (kBlockCount / 10)) * kBlockBytes;
            if (offset >= c.lowestOffset && offset < c.highestOffset) return seed;
        }
    }
    static std::vector<char> Read(int fd, std::int64_t offset) {
        std::vector<char> data(static_cast<std::size_t>(kBlockBytes));
        EXPECT_EQ(pread(fd, data.data(), data.size(), offset), static_cast<ssize_t>(data.size()))
            << std::strerror(errno);
        return data;
    }

    ScratchDir scratch_;
};

TEST_P(RandomPositions, WriteLandsAtItsDrawnBlock) {
    const PositionCase& c = GetParam();
    std::int64_t offset = 0;
    const std::uint32_t seed = SeedFor(c, offset);

    const std::string path = scratch_.file("VRNsparse.tmp");
    const std::int64_t fileBytes = std::int64_t{kBlockCount} * kBlockBytes;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    if (ftruncate(fd, fileBytes) != 0) {
        close(fd);
        GTEST_SKIP() << "no sparse file of " << fileBytes
                     << " bytes here: " << std::strerror(errno);
    }

    RunSettings options;
    options.cacheMode = CacheMode::Enabled;
    const RunPlan plan = PlanPhases(kBlockCount * kBlockKB, kBlockKB, options);
    ASSERT_EQ(plan.randomOperationCount, kBlockCount / 10);
    std::vector<char> buffer(static_cast<std::size_t>(kBlockBytes) + 1);
    RecordingSink sink;
    StopRequest stop;
    stop.Request(); // one operation, the first write, then the phase ends
    PhaseRunner runner(sink, stop, FakeClock::Make(1, seed));
    const PhaseOutcome outcome = runner.Random(path.c_str(), buffer.data(), plan, true);
    EXPECT_EQ(outcome.end, PhaseEnd::Aborted);

    std::vector<char> expected(static_cast<std::size_t>(kBlockBytes) + 1);
    FillRandomBufferSeeded(expected.data(), static_cast<std::uint32_t>(kBlockBytes), seed);
    expected.pop_back();
    EXPECT_TRUE(Read(fd, offset) == expected) << "the block at " << offset;
    // Where a position cut to 32 bits would have written, the file is still a hole.
    const std::int64_t cutOffset = offset & 0xFFFFFFFF;
    if (cutOffset != offset) {
        EXPECT_TRUE(Read(fd, cutOffset) == std::vector<char>(expected.size(), 0))
            << "the block at " << cutOffset;
    }
    struct stat status {};
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(status.st_size, fileBytes) << "the phase never extends the file";
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, RandomPositions,
    testing::Values(PositionCase{"Below2GiB", 0, std::int64_t{1} << 31},
                    PositionCase{"Past2GiB", std::int64_t{1} << 31, std::int64_t{1} << 32},
                    PositionCase{"Past4GiB", std::int64_t{1} << 32, std::int64_t{1} << 33}),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

} // namespace
