// varnel-cli at depth: --depth and --threads refused out of range, a run at depth that moves
// every byte of the plan with each operation's latency and names the engine that carried it,
// the threads engine where io_uring is denied, and a stop by signal or by a closed pipe.
#include "cli_process.h"
#include "platform/private_mount.h"
#include "platform/uring_queue.h"
#include "support/io_uring_denied.h"
#include "sustained_disk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <unistd.h>

namespace {

struct RefusalCase {
    const char* name;
    const char* option;
    const char* value;
    const char* range;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDepthRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CliDepthRefusal, ExitsTwoNamingTheOptionAndItsRange) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const RefusalCase& c = GetParam();
    const CliResult result = RunCli({"--size-mb", "10", "--dir", dir.path(), c.option, c.value});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.err.contains(c.option)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(c.range)) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty()) << "refused before any file exists";
}

INSTANTIATE_TEST_SUITE_P(
    Values, CliDepthRefusal,
    testing::Values(RefusalCase{"DepthZero", "--depth", "0", "1 to 1024"},
                    RefusalCase{"DepthBeyond", "--depth", "1025", "1 to 1024"},
                    RefusalCase{"DepthNotANumber", "--depth", "deep", "is no number"},
                    RefusalCase{"DepthNegative", "--depth", "-8", "1 to 1024"},
                    RefusalCase{"ThreadsZero", "--threads", "0", "1 to 64"},
                    RefusalCase{"ThreadsBeyond", "--threads", "65", "1 to 64"},
                    RefusalCase{"ThreadsNotANumber", "--threads", "2x", "is no number"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The child's io_uring is denied as kernel.io_uring_disabled = 2 would deny it; a child whose
// filter could not be set ends at once with a status no run gives.
constexpr int kNoFilterStatus = 126;
void ChildWithoutIoUring() {
    if (!DenyIoUring()) ::_exit(kNoFilterStatus);
}

class CliDepthRun : public PrivateMountTest {
protected:
    void SetUp() override {
        PrivateMountTest::SetUp();
        if (IsSkipped()) return;
        disk_ = MountExt4Loop("disk", 96);
        if (disk_.point.empty()) GTEST_SKIP() << "no free loop device";
    }

    nlohmann::json RunWithReport(QStringList arguments, CliResult* result,
                                 const std::function<void()>& childSetUp = {}) {
        const QString jsonPath = QString::fromStdString(scratch_.file("report.json"));
        *result = RunCli(arguments << "--json" << jsonPath << "--dir"
                                   << QString::fromStdString(disk_.point),
                         60000, childSetUp);
        QFile file(jsonPath);
        if (!file.open(QIODevice::ReadOnly)) return nlohmann::json::object();
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    // Every phase done with all of the plan's bytes, each operation's latency counted, and the
    // device moving at least the bytes (direct I/O) at the depth it saw.
    void ExpectEveryByteMoved(const nlohmann::json& record, const CliResult& result,
                              const char* engine) const {
        ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
        EXPECT_EQ(record.at("settings").at("depth"), 8);
        EXPECT_EQ(record.at("settings").at("threads"), 2);
        EXPECT_EQ(record.at("settings").at("engine"), engine);
        const nlohmann::json& phases = record.at("runs").at(0).at("phases");
        ASSERT_EQ(phases.size(), 3u);
        const std::uint64_t expected[] = {32ull << 20, 32ull << 20, 3276ull * 1024};
        for (std::size_t i = 0; i < 3; ++i) {
            const nlohmann::json& phase = phases[i];
            SCOPED_TRACE(phase.at("phase").get<std::string>());
            ASSERT_EQ(phase.at("outcome"), "done") << phase.dump();
            EXPECT_EQ(phase.at("bytes"), expected[i]);
            EXPECT_EQ(phase.at("latency").at("count").get<std::uint64_t>() * 4096, expected[i]);
            EXPECT_GE(phase.at("deviceBytes").get<std::uint64_t>(), expected[i]);
            EXPECT_TRUE(phase.at("deviceQueueDepth").is_number());
            // Timed on the monotonic clock, to the ms its elapsedMs says.
            ASSERT_TRUE(phase.at("elapsedNs").is_number_unsigned()) << phase.dump();
            EXPECT_NEAR(phase.at("elapsedNs").get<double>() / 1e6,
                        phase.at("elapsedMs").get<double>(), 1.0);
            // ext4 allocates the write's file before its timed writes; the others make none.
            EXPECT_EQ(phase.at("fileSpace"),
                      i == 0 ? nlohmann::json("allocated") : nlohmann::json());
        }
        EXPECT_FALSE(record.at("settings").contains("requestedDepth")) << "it ran as asked";
        EXPECT_TRUE(result.err.contains(engine))
            << "the note names the engine: " << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("8 in flight on each of 2 threads"))
            << "and the depth that ran: " << result.err.toStdString();
        EXPECT_TRUE(result.out.contains("latency: p50 ")) << result.out.toStdString();
        EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk_.point)).isEmpty());
    }

    LoopMount disk_;
};

TEST_F(CliDepthRun, ARunAtDepthMovesEveryByteThroughIoUring) {
    if (ProbeUring() != 0) GTEST_SKIP() << "io_uring cannot be set up here";
    CliResult result;
    const nlohmann::json record = RunWithReport({"--size-mb", "32", "--block-kb", "4", "--random",
                                                 "read", "--depth", "8", "--threads", "2"},
                                                &result);
    ExpectEveryByteMoved(record, result, "io_uring");
}

// With io_uring denied, the same run moves the same bytes on the threads engine.
TEST_F(CliDepthRun, WithoutIoUringTheThreadsCarryTheSameRun) {
    CliResult result;
    const nlohmann::json record = RunWithReport(
        {"--size-mb", "32", "--block-kb", "4", "--random", "rw", "--depth", "8", "--threads", "2"},
        &result, ChildWithoutIoUring);
    ASSERT_NE(result.exitStatus, kNoFilterStatus) << "the seccomp filter could not be set";
    ExpectEveryByteMoved(record, result, "threads");
    EXPECT_TRUE(result.err.contains("io_uring could not be set up")) << result.err.toStdString();
}

// The threads engine runs at most 1024 threads: 1024 in flight on each of 2 threads runs 512 on
// each. The record's settings say what ran and keep what was asked; the note and the text block
// say both, and why.
TEST_F(CliDepthRun, TheThreadsEnginesCapIsTheDepthReported) {
    const QString textPath = QString::fromStdString(scratch_.file("report.txt"));
    CliResult result;
    const nlohmann::json record =
        RunWithReport({"--size-mb", "10", "--block-kb", "4", "--random", "read", "--depth", "1024",
                       "--threads", "2", "--text", textPath},
                      &result, ChildWithoutIoUring);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const nlohmann::json& settings = record.at("settings");
    EXPECT_EQ(settings.at("depth"), 512);
    EXPECT_EQ(settings.at("threads"), 2);
    EXPECT_EQ(settings.at("engine"), "threads");
    EXPECT_EQ(settings.at("requestedDepth"), (nlohmann::json{{"depth", 1024}, {"threads", 2}}));
    const QString asked = "Asked 1024 in flight on each of 2 threads; 512 in flight on each of 2 "
                          "threads ran: the threads engine runs at most 1024 threads";
    EXPECT_TRUE(result.err.contains(asked)) << result.err.toStdString();
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString block = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(block.contains("random read, 512 in flight on each of 2 threads (threads)\n" +
                               asked + "\n"))
        << block.toStdString();
    QFile::remove(textPath);
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk_.point)).isEmpty());
}

struct StopCase {
    const char* name;
    int signalNumber; // 0: the reader of standard output goes away
    int exitStatus;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class CliDepthStop : public testing::TestWithParam<StopCase> {};

// A long run at depth stopped mid-phase ends soon after, leaves no file, and its record counts
// the latency of each operation it moved.
TEST_P(CliDepthStop, StopsAtOnceAndLeavesNoFile) {
    const StopCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString jsonPath = dir.filePath("report.json");
    // Standard output goes to a reader that reads nothing until it goes away, closing the pipe.
    QProcess reader;
    QProcess process;
    if (c.signalNumber == 0) {
        process.setStandardOutputProcess(&reader);
        reader.start("sleep", {"600"});
        ASSERT_TRUE(reader.waitForStarted());
    }
    process.start(CliProgram(), {"--size-mb", "20000", "--block-kb", "64", "--depth", "16",
                                 "--threads", "2", "--dir", dir.path(), "--json", jsonPath});
    ASSERT_TRUE(process.waitForStarted());
    // Mid-run: the first progress report (the write phase's) has gone by.
    const bool writing = QTest::qWaitFor(
        [&] {
            const QStringList files = TestFilesIn(dir.path());
            return !files.isEmpty() && QFileInfo(dir.filePath(files[0])).size() > 0;
        },
        30000);
    ASSERT_TRUE(writing) << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    QTest::qWait(300);
    QElapsedTimer sinceStop;
    sinceStop.start();
    if (c.signalNumber != 0)
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signalNumber), 0);
    else
        reader.kill();
    if (c.signalNumber == 0) reader.waitForFinished();
    ASSERT_TRUE(process.waitForFinished(30000));
    const qint64 stoppedMs = sinceStop.elapsed();

    if (c.signalNumber != 0) {
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << "it ends itself, not by the signal";
        EXPECT_EQ(process.exitCode(), c.exitStatus);
    } else {
        // Once its file is gone it ends by SIGPIPE, as a pipe's writer does: the shell sees 141.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), SIGPIPE);
    }
    // Half a second is the promise; a shared machine gets some room.
    EXPECT_LT(stoppedMs, 1500) << "stopped " << stoppedMs << " ms after the request";
    EXPECT_EQ(TestFilesIn(dir.path()), QStringList()) << "the test file is deleted";
    QFile file(jsonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json record = nlohmann::json::parse(file.readAll().toStdString());
    const nlohmann::json& write = record.at("runs").at(0).at("phases").at(0);
    EXPECT_EQ(write.at("outcome"), "aborted");
    ASSERT_TRUE(write.at("latency").is_object()) << write.dump();
    EXPECT_EQ(write.at("latency").at("count").get<std::uint64_t>() * 65536,
              write.at("bytes").get<std::uint64_t>())
        << "every operation that completed is counted in bytes and latency alike";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, CliDepthStop,
    testing::Values(StopCase{"Hangup", SIGHUP, 129}, StopCase{"Interrupt", SIGINT, 130},
                    StopCase{"Terminate", SIGTERM, 143}, StopCase{"ClosedPipe", 0, 128 + SIGPIPE}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A device slowed to 1 MB/s (a blkio throttle on its loop device): a stop at depth 32 cancels
// what the ring holds and ends at once, rather than after the device has worked through it.
TEST_F(CliDepthRun, AStopOnASlowDeviceEndsPromptlyAndLeavesNoFile) {
    sustained_disk::WriteThrottle throttle(disk_.loop, 1 << 20);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttle here (cgroup v1 blkio)";
    const QString folder = QString::fromStdString(disk_.point);
    QProcess process;
    process.start(CliProgram(),
                  {"--size-mb", "64", "--block-kb", "4", "--depth", "32", "--dir", folder, "--json",
                   QString::fromStdString(scratch_.file("r.json"))});
    ASSERT_TRUE(process.waitForStarted());
    // Mid-write: the device has taken some of the file's blocks.
    const std::optional<std::uint64_t> before = sustained_disk::WrittenBytes(disk_.loop);
    ASSERT_TRUE(before.has_value());
    const bool writing = QTest::qWaitFor(
        [&] {
            const std::optional<std::uint64_t> now = sustained_disk::WrittenBytes(disk_.loop);
            return now && *now > *before + (256u << 10);
        },
        30000);
    ASSERT_TRUE(writing) << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    QElapsedTimer sinceStop;
    sinceStop.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    ASSERT_TRUE(process.waitForFinished(30000));
    const qint64 stoppedMs = sinceStop.elapsed();

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    // Half a second is the promise; a shared machine gets some room, a device that worked
    // through its queue first would take far longer.
    EXPECT_LT(stoppedMs, 1500) << "stopped " << stoppedMs << " ms after the request";
    EXPECT_TRUE(TestFilesIn(folder).isEmpty()) << "the test file is deleted";
}

} // namespace
