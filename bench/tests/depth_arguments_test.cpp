// The bench at depth: fio's io_uring jobs must be the jobs the comparison claims (the depth, the
// job count, each job's slice of the file, the random reads within the first tenth), and
// varnel-cli's run the same shape.
#include "bench/depth_run.h"

#include "bench/bench_error.h"
#include "disk_temporary_directory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace {

struct DepthCase {
    const char* name;
    Phase phase;
    int threads;
    QStringList phaseArguments; // besides the ones every job at depth has
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const DepthCase& c, std::ostream* out) {
    *out << c.name;
}

class FioAtDepth : public testing::TestWithParam<DepthCase> {};

TEST_P(FioAtDepth, AreExactlyTheComparisonsJobs) {
    const DepthCase& c = GetParam();
    // 100 MB in 64 KB blocks: 1600 blocks, 160 random operations.
    const DepthShape shape{{100, 64}, 32, c.threads};
    const QStringList arguments = FioDepthArguments(c.phase, "/d/fio.dat", shape);

    QStringList expected{QString("--name=varnel-bench-%1").arg(kPhaseNames[c.phase]),
                         "--filename=/d/fio.dat",
                         "--bs=65536",
                         "--ioengine=io_uring",
                         "--iodepth=32",
                         QString("--numjobs=%1").arg(c.threads),
                         "--direct=1",
                         "--group_reporting",
                         "--output-format=json"};
    expected << c.phaseArguments;
    EXPECT_EQ(arguments, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, FioAtDepth,
    testing::Values(DepthCase{"WriteOneJob",
                              kWritePhase,
                              1,
                              {"--rw=write", "--fallocate=none", "--size=104857600",
                               "--offset_increment=104857600"}},
                    // 1600 blocks in three slices of 533 blocks: the last block stays unread, as
                    // Varnel's slices leave it.
                    DepthCase{"ReadThreeJobsEachItsSlice",
                              kReadPhase,
                              3,
                              {"--rw=read", "--size=34930688", "--offset_increment=34930688"}},
                    DepthCase{"RandomReadWithinTheFirstTenth",
                              kRandomPhase,
                              1,
                              {"--rw=randread", "--norandommap", "--randrepeat=0",
                               "--size=10485760", "--io_size=10485760"}},
                    // 160 operations shared among four jobs: 40 blocks each.
                    DepthCase{"RandomReadSharedAmongJobs",
                              kRandomPhase,
                              4,
                              {"--rw=randread", "--norandommap", "--randrepeat=0",
                               "--size=10485760", "--io_size=2621440"}}),
    [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST(VarnelAtDepth, RunsTheSameShapeReadingOnlyAndWritesItsRecord) {
    const DepthShape shape{{256, 4}, 32, 2};
    EXPECT_EQ(VarnelDepthArguments("/d", shape),
              QStringList({"--dir", "/d", "--size-mb", "256", "--block-kb", "4", "--depth", "32",
                           "--threads", "2", "--random", "read", "--quiet", "--json", "-"}));
}

// fio's writes at depth go into a file of the plan's length, as varnel-cli's do, and one left
// by an earlier round is emptied: nothing of it is read back or allocated before the clock.
TEST(FioFileAtDepth, HasThePlansLengthAndNothingAllocated) {
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-bench-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    const QString fileName = directory.filePath("fio.dat");
    QFile earlier(fileName);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    ASSERT_EQ(earlier.write(QByteArray(1 << 20, 'x')), 1 << 20);
    earlier.close();

    const DepthShape shape{{12, 4}, 8, 1};
    SizeFioFile(fileName, shape);

    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fileName).constData(), &status), 0);
    EXPECT_EQ(status.st_size, std::int64_t{12} << 20);
    EXPECT_LT(status.st_blocks * 512, std::int64_t{64} << 10);
    ASSERT_TRUE(QFile::remove(fileName));
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

TEST(FioFileAtDepth, AFolderThatIsNotThereIsABenchError) {
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-bench-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    const DepthShape shape{{12, 4}, 8, 1};
    EXPECT_THROW(SizeFioFile(directory.filePath("gone/fio.dat"), shape), BenchError);
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

} // namespace
