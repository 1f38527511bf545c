// fio's figures at depth as the comparison reads them from fio's own JSON output: the rate and
// IOPS of the phase's direction and the percentiles of its completion latency; and fio's three
// jobs as the comparison runs them, each finding its file as fio's users' jobs do.
#include "bench/bench_error.h"
#include "bench/depth_run.h"

#include "disk_temporary_directory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QString(VARNEL_BENCH_FIXTURES) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FiguresCase {
    const char* name;
    const char* fixture;
    Phase phase;
    const char* before; // what fio printed before its JSON
    double ioBytes;
    double runtimeMs;
    double iops;
    double p50Ns;
    double p99Ns;
    double meanNs; // of the whole latency, lat
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const FiguresCase& c, std::ostream* out) {
    *out << c.name;
}

class FioDepthOutput : public testing::TestWithParam<FiguresCase> {};

TEST_P(FioDepthOutput, GivesThePhasesRateIopsAndCompletionLatency) {
    const FiguresCase& c = GetParam();
    const QByteArray output = Fixture(c.fixture);
    ASSERT_FALSE(output.isEmpty()) << c.fixture;
    const DepthPhase figures = FioDepthFigures(c.before + output, c.phase);
    EXPECT_DOUBLE_EQ(figures.bytes, c.ioBytes);
    EXPECT_DOUBLE_EQ(figures.mbPerSecond, c.ioBytes / 1048576 / (c.runtimeMs / 1000));
    EXPECT_DOUBLE_EQ(figures.operationsPerSecond, c.iops);
    EXPECT_DOUBLE_EQ(figures.p50Us, c.p50Ns / 1000);
    EXPECT_DOUBLE_EQ(figures.p99Us, c.p99Ns / 1000);
    EXPECT_DOUBLE_EQ(figures.meanUs, c.meanNs / 1000);
}

// The fixtures are fio 3.33's output of 4 KiB jobs at depth 32 for one second; the figures below
// are the ones in them (the write's under "write", the reads' under "read").
INSTANTIATE_TEST_SUITE_P(
    Bench, FioDepthOutput,
    testing::Values(FiguresCase{"RandomRead", "fio-randread-depth32.json", kRandomPhase, "",
                                178491392, 1001, 43533.466533, 321536, 12517376, 733679.738876},
                    FiguresCase{"Write", "fio-write-depth32.json", kWritePhase, "", 136114176, 1001,
                                33197.802198, 432128, 8290304, 963080.269658},
                    FiguresCase{"AfterANote", "fio-randread-depth32.json", kReadPhase,
                                "fio: this platform does not support process shared mutexes\n",
                                178491392, 1001, 43533.466533, 321536, 12517376, 733679.738876}),
    [](const testing::TestParamInfo<FiguresCase>& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    QByteArray from;
    QByteArray to;
    Phase phase;
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class FioDepthOutputRefused : public testing::TestWithParam<RefusedCase> {};

// What the comparison cannot read is an error that says so, never a figure of zero.
TEST_P(FioDepthOutputRefused, IsABenchError) {
    const RefusedCase& c = GetParam();
    QByteArray output = Fixture("fio-randread-depth32.json");
    ASSERT_TRUE(output.contains(c.from)) << c.name;
    output.replace(c.from, c.to);
    EXPECT_THROW(FioDepthFigures(output, c.phase), BenchError);
}

INSTANTIATE_TEST_SUITE_P(
    Bench, FioDepthOutputRefused,
    testing::Values(RefusedCase{"NoPercentiles", "\"percentile\"", "\"percentiles\"", kReadPhase},
                    RefusedCase{"NoMedian", "\"50.000000\"", "\"50.500000\"", kRandomPhase},
                    RefusedCase{"NoMean", "\"mean\" : 733679.738876", "\"avg\" : 733679.738876",
                                kRandomPhase},
                    RefusedCase{"AJobError", "\"error\" : 0", "\"error\" : 5", kRandomPhase},
                    // A read's output read as the write's: the write moved nothing.
                    RefusedCase{"TheOtherDirection", "fio version", "fio version", kWritePhase},
                    RefusedCase{"NoJson", "{", "", kRandomPhase}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A stand-in for fio that notes whether each job found its file, leaves a file as fio does and
// prints the fixture of its direction.
void WriteStandIn(const QString& path, const QString& log) {
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\n"
                         "for a in \"$@\"; do case \"$a\" in\n"
                         "  --filename=*) f=\"${a#--filename=}\" ;;\n"
                         "  --rw=*) rw=\"${a#--rw=}\" ;;\n"
                         "esac; done\n"
                         "if [ -e \"$f\" ]; then echo \"$rw found\"; else echo \"$rw none\"; fi "
                         ">> '%1'\n"
                         "head -c 4096 /dev/zero > \"$f\"\n"
                         "if [ \"$rw\" = write ]; then cat '%2/fio-write-depth32.json'; "
                         "else cat '%2/fio-randread-depth32.json'; fi\n")
                     .arg(log, QString(VARNEL_BENCH_FIXTURES))
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// fio's write makes its own file (no file made for it), its reads lay out their own in full, the
// random read reads that one; the commands are the arguments as run; nothing is left.
TEST(FioAtDepthRun, EachJobFindsItsFileAsFiosUsersJobsDo) {
    QTemporaryDir programs(DiskTemporaryDirectory() + "/varnel-bench-test-XXXXXX");
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-bench-test-XXXXXX");
    ASSERT_TRUE(programs.isValid() && directory.isValid());
    const QString fio = programs.filePath("fio");
    const QString log = programs.filePath("jobs.log");
    WriteStandIn(fio, log);
    const QString fileName = directory.filePath("fio.dat");
    const DepthShape shape{{16, 4}, 8, 1, 2};

    const DepthToolRun run = RunFioAtDepth(fio, fileName, shape);

    QFile jobs(log);
    ASSERT_TRUE(jobs.open(QIODevice::ReadOnly));
    EXPECT_EQ(jobs.readAll(), QByteArray("write none\nread none\nrandread found\n"));
    for (int phase = 0; phase < kPhaseCount; ++phase)
        EXPECT_EQ(run.commands[phase],
                  QStringList{fio} + FioDepthArguments(static_cast<Phase>(phase), fileName, shape));
    EXPECT_DOUBLE_EQ(run.phases[kWritePhase].p99Us, 8290.304);
    EXPECT_DOUBLE_EQ(run.phases[kRandomPhase].p50Us, 321.536);
    EXPECT_EQ(run.movedBytes, 136114176u + 2 * 178491392u);
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

} // namespace
