// fio's jobs must be the QD1, uncached jobs the comparison claims they are, phase by phase.
#include "bench/fio_run.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QSet>

namespace {

struct FioCase {
    const char* name;
    Phase phase;
    bool randomReadWrite;
    QStringList phaseArguments; // besides the ones every job has
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const FioCase& c, std::ostream* out) {
    *out << c.name;
}

class FioArguments : public testing::TestWithParam<FioCase> {};

TEST_P(FioArguments, AreExactlyTheComparisonsJob) {
    const FioCase& c = GetParam();
    // 100 MB in 64 KB blocks: 1600 blocks, 160 random operations.
    const RunSizes sizes{100, 64};
    const QStringList arguments =
        FioPhaseArguments(c.phase, "/d/varnel-bench-fio-1.dat", sizes, c.randomReadWrite, -5);

    QStringList expected{QString("--name=varnel-bench-%1").arg(kPhaseNames[c.phase]),
                         "--filename=/d/varnel-bench-fio-1.dat",
                         "--bs=65536",
                         "--ioengine=psync",
                         "--iodepth=1",
                         "--numjobs=1",
                         "--direct=1",
                         "--output-format=json",
                         "--nice=-5"};
    expected << c.phaseArguments;
    const QSet<QString> got(arguments.begin(), arguments.end());
    const QSet<QString> want(expected.begin(), expected.end());
    EXPECT_EQ(arguments.size(), got.size()) << "an argument given twice";
    for (const QString& argument : want - got)
        ADD_FAILURE() << "missing " << argument.toStdString();
    for (const QString& argument : got - want)
        ADD_FAILURE() << "unexpected " << argument.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Bench, FioArguments,
    testing::Values(
        FioCase{
            "Write", kWritePhase, false, {"--rw=write", "--fallocate=none", "--size=104857600"}},
        FioCase{"Read", kReadPhase, false, {"--rw=read", "--size=104857600"}},
        FioCase{"RandomRead",
                kRandomPhase,
                false,
                {"--rw=randread", "--norandommap", "--randrepeat=0", "--size=10485760"}},
        FioCase{"RandomReadWrite",
                kRandomPhase,
                true,
                {"--rw=randrw", "--rwmixread=50", "--norandommap", "--randrepeat=0",
                 "--size=10485760"}},
        // The sequential phases do not depend on the random mode.
        FioCase{"WriteInReadWriteMode",
                kWritePhase,
                true,
                {"--rw=write", "--fallocate=none", "--size=104857600"}}),
    [](const testing::TestParamInfo<FioCase>& info) { return info.param.name; });

// Whole blocks only: a size that is no multiple of the block moves what Varnel moves.
TEST(BenchFioArguments, SizesAreWholeBlocksAsVarnelMovesThem) {
    const RunSizes sizes{10, 3}; // 3413 blocks of 3 KB, 341 random operations
    const QStringList write = FioPhaseArguments(kWritePhase, "f", sizes, false, 0);
    EXPECT_TRUE(write.contains(QString("--size=%1").arg(3413 * 3072)))
        << write.join(' ').toStdString();
    const QStringList random = FioPhaseArguments(kRandomPhase, "f", sizes, false, 0);
    EXPECT_TRUE(random.contains(QString("--size=%1").arg(341 * 3072)))
        << random.join(' ').toStdString();
}

} // namespace
