// The bare loop measures all three phases, on a file of its own that it leaves nowhere.
#include "bench/bare_loop.h"
#include "bench/bench_error.h"
#include "bench/tests/disk_temporary_directory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QTemporaryDir>

namespace {

// The sizes are the test file in MB and then the block in KB: {4, 64} is a 4 MB file of 64 blocks.
struct BareCase {
    const char* name;
    RunSizes sizes;
    bool randomReadWrite;
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const BareCase& c, std::ostream* out) {
    *out << c.name;
}

class BareLoop : public testing::TestWithParam<BareCase> {};

TEST_P(BareLoop, MeasuresEveryPhaseAndLeavesNoFile) {
    const BareCase& c = GetParam();
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-bare-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    const QString fileName = directory.filePath("varnel-bench-bare-1.dat");

    const ToolRun run = RunBareLoop(fileName, c.sizes, c.randomReadWrite, 0);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        EXPECT_GT(run.mbPerSecond[phase], 0) << kPhaseNames[phase];
        // The line has to open with the megabytes of its phase, to one decimal. The random phase
        // counts operations and the others the whole file: with {1, 128} the write line starts
        // with 1.0, and the single random operation of 0.125 MB with 0.1.
        EXPECT_TRUE(run.lines[phase].startsWith(QString::number(
            Megabytes(static_cast<std::uint64_t>(
                (phase == kRandomPhase ? c.sizes.RandomOperations() : c.sizes.BlockCount()) *
                c.sizes.BlockBytes())),
            'f', 1)))
            << run.lines[phase].toStdString();
    }
    EXPECT_EQ(run.movedBytes, c.sizes.MovedBytes());
    // Zero is allowed, as so short a run may use less CPU time than the clock can show.
    EXPECT_GE(run.runCpuSeconds, 0);
    // Checked while the temporary directory still exists, since its destructor would delete a
    // leftover file and hide it.
    EXPECT_TRUE(QDir(directory.path()).isEmpty()) << "the bare loop left its file";
}

INSTANTIATE_TEST_SUITE_P(Bench, BareLoop,
                         testing::Values(BareCase{"ReadOnly64KB", {4, 64}, false},
                                         BareCase{"ReadWrite4KB", {2, 4}, true},
                                         // Fewer than ten blocks: one random operation.
                                         BareCase{"OneRandomOperation", {1, 128}, false}),
                         [](const testing::TestParamInfo<BareCase>& info) {
                             return info.param.name;
                         });

// The directory named gone is never created, so the file cannot be opened and the system's own
// reason has to appear in the message.
TEST(BenchBareLoop, AMissingDirectoryFailsWithTheReason) {
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-bare-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    try {
        RunBareLoop(directory.filePath("gone/varnel-bench-bare-1.dat"), {1, 64}, false, 0);
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "no error";
    } catch (const BenchError& error) {
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }
}

} // namespace
