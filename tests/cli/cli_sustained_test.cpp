// varnel-cli sustained on real disks: ext4 on loop devices in a private mount namespace, held to
// a rate by a blkio group. The amount keeps the reserve free, a fall in the device's rate is
// found where it happened, and every way of stopping deletes the file and keeps the record.
#include "cli_process.h"
#include "sustained_disk.h"

#include "engine/curve_reading.h"
#include "engine/record_json.h"
#include "engine/sustained_amount.h"

#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using namespace sustained_disk;
using Json = nlohmann::json;

// Big enough (sparse) that a few hundred MB lie beyond the 2 GiB reserve.
constexpr int kRoomyDiskMB = 2600;

Json ReadJson(const std::string& path) {
    std::ifstream file(path);
    return Json::parse(file, nullptr, false);
}

class CliSustained : public PrivateMountTest {
protected:
    // ext4 of sizeMB on a loop device; empty when the machine has none free.
    LoopMount Disk(int sizeMB) {
        LoopMount disk = MountExt4Loop("disk", sizeMB);
        if (!disk.point.empty()) sync();
        return disk;
    }
    std::string RecordPath() const { return scratch_.file("record.json"); }
};

// Without a terminal to ask on and without --yes nothing is written, whatever the room.
TEST(CliSustainedRefusal, NoTerminalAndNoYesRefusesAndWritesNothing) {
    QTemporaryDir folder;
    const CliResult result = RunCli({"sustained", "--dir", folder.path(), "--size-mb", "10",
                                     "--json", folder.filePath("record.json")});
    EXPECT_EQ(result.exitStatus, 2) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("--yes")) << result.err.toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "no test file and no record";
}

// A few hundred MB in all: the reserve is more than the file system has, so nothing is written
// and nothing fails for lack of space.
TEST_F(CliSustained, ASmallFileSystemKeepsItsReserveAndWritesNothing) {
    const LoopMount disk = Disk(300);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    const Room before = RoomOf(disk.point);
    ASSERT_EQ(SustainedAmountBytes(before.freeBytes, before.totalBytes, std::nullopt, kMB), 0u);
    const CliResult result = RunCli({"sustained", "--dir", QString::fromStdString(disk.point),
                                     "--yes", "--json", QString::fromStdString(RecordPath())});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.contains("no room for a sustained write")) << result.err.toStdString();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
    EXPECT_EQ(RoomOf(disk.point).freeBytes, before.freeBytes);
}

// Without --size-mb the write takes the free space less the reserve, and stops there.
TEST_F(CliSustained, WithoutASizeItWritesTheFreeSpaceLessTheReserve) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    const Room before = RoomOf(disk.point);
    const std::uint64_t expected =
        SustainedAmountBytes(before.freeBytes, before.totalBytes, std::nullopt, kMB);
    ASSERT_GT(expected, 50 * kMB) << "the disk leaves room beyond the reserve";
    ASSERT_LE(expected + (std::uint64_t{2} << 30), before.freeBytes);

    const CliResult result = RunCli({"sustained", "--dir", QString::fromStdString(disk.point),
                                     "--yes", "--json", QString::fromStdString(RecordPath())},
                                    300000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const Json record = ReadJson(RecordPath());
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["kind"], "sustained");
    EXPECT_EQ(record["sustained"]["end"], "done");
    EXPECT_EQ(record["sustained"]["plannedBytes"], expected);
    EXPECT_EQ(record["sustained"]["reserveBytes"], std::uint64_t{2} << 30);
    EXPECT_EQ(record["runs"][0]["phases"][0]["bytes"], expected);
    EXPECT_TRUE(result.out.contains(
        QString::fromStdString(record["sustained"]["sentence"].get<std::string>())))
        << result.out.toStdString();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

// At depth on several threads the engine at depth carries the write; the record says so, and
// the one loader reads the record the write made.
TEST_F(CliSustained, AtDepthTheEngineAtDepthWritesThePlannedAmount) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    const CliResult result = RunCli({"sustained", "--dir", QString::fromStdString(disk.point),
                                     "--size-mb", "64", "--depth", "4", "--threads", "2", "--yes",
                                     "--json", QString::fromStdString(RecordPath())},
                                    120000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const Json record = ReadJson(RecordPath());
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["settings"]["depth"], 4);
    EXPECT_EQ(record["settings"]["threads"], 2);
    EXPECT_NE(record["settings"]["engine"], "classic");
    const Json& write = record["runs"][0]["phases"][0];
    EXPECT_EQ(write["outcome"], "done");
    EXPECT_EQ(write["bytes"], 64 * kMB);
    EXPECT_EQ(record["sustained"]["end"], "done");
    // The device's bytes each way; the loop device reaches its file through the page cache, so
    // whatever it wrote, the write is the cache's.
    ASSERT_TRUE(write["deviceReadBytes"].is_number()) << write.dump();
    ASSERT_TRUE(write["deviceWrittenBytes"].is_number()) << write.dump();
    EXPECT_GE(write["deviceWrittenBytes"].get<std::uint64_t>(), 64 * kMB);
    EXPECT_EQ(write["deviceBytes"].get<std::uint64_t>(),
              write["deviceReadBytes"].get<std::uint64_t>() +
                  write["deviceWrittenBytes"].get<std::uint64_t>());
    EXPECT_EQ(write["verdict"], "cache");
    EXPECT_NE(write["verdictText"].get<std::string>().find(scratch_.file("disk.img")),
              std::string::npos)
        << write.dump();
    std::string error;
    const std::optional<RunRecord> read = RecordFromJson(record, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->settings.depth.depth, 4);
    EXPECT_EQ(read->settings.depth.threads, 2);
    ASSERT_TRUE(read->sustained);
    EXPECT_EQ(read->sustained->plannedBytes, 64 * kMB);
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

// The run's options before the word are the sustained write's, as a profile takes them: the
// write goes to the folder given before it, at the size, depth and threads given there.
TEST_F(CliSustained, TheRunsOptionsBeforeTheWordAreTheWrites) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    const CliResult result = RunCli({"--dir", QString::fromStdString(disk.point), "--size-mb", "32",
                                     "--depth", "2", "--threads", "2", "--json",
                                     QString::fromStdString(RecordPath()), "sustained", "--yes"},
                                    120000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const Json record = ReadJson(RecordPath());
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record["settings"]["depth"], 2);
    EXPECT_EQ(record["settings"]["threads"], 2);
    EXPECT_EQ(record["runs"][0]["phases"][0]["bytes"], 32 * kMB);
    EXPECT_EQ(record["folder"]["path"].get<std::string>().rfind(disk.point, 0), 0u)
        << record["folder"].dump();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

// The device held to 40 MB/s until it has taken 200 MB of the write, then to 8 MB/s.
TEST_F(CliSustained, AFallInTheDevicesRateIsFoundWhereItHappened) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    constexpr std::uint64_t kFast = 40 * kMB;
    constexpr std::uint64_t kSlow = 8 * kMB;
    constexpr std::uint64_t kFallBytes = 200 * kMB;
    WriteThrottle throttle(disk.loop, kFast);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttling on this machine";

    QProcess process;
    const QString errors = QString::fromStdString(scratch_.file("errors.txt"));
    process.setStandardErrorFile(errors);
    process.start(CliProgram(),
                  {"sustained", "--dir", QString::fromStdString(disk.point), "--size-mb", "320",
                   "--yes", "--json", QString::fromStdString(RecordPath())});
    ASSERT_TRUE(process.waitForStarted());
    // The device's count starts once the line before the write is out: the first seconds'
    // estimate came before it.
    std::optional<std::uint64_t> startBytes;
    bool lowered = false;
    while (!process.waitForFinished(10)) {
        if (!startBytes) {
            QFile file(errors);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Sustained write of"))
                startBytes = WrittenBytes(disk.loop);
        } else if (!lowered) {
            const std::optional<std::uint64_t> now = WrittenBytes(disk.loop);
            if (now && *now - *startBytes >= kFallBytes) lowered = throttle.Limit(kSlow);
        }
    }
    ASSERT_TRUE(lowered) << "the helper lowered the limit";
    ASSERT_EQ(process.exitCode(), 0);
    const Json record = ReadJson(RecordPath());
    const Json& sustained = record["sustained"];
    ASSERT_EQ(sustained["falls"].size(), 1u) << sustained.dump(2);
    const double fellAtMB = sustained["falls"][0]["atBytes"].get<double>() / kMB;
    EXPECT_NEAR(fellAtMB, 200, 30) << sustained.dump(2);
    ASSERT_EQ(sustained["plateaus"].size(), 2u);
    EXPECT_NEAR(sustained["plateaus"][0]["mbPerSecond"].get<double>(), 40, 6);
    EXPECT_NEAR(sustained["plateaus"][1]["mbPerSecond"].get<double>(), 8, 1.2);
    EXPECT_EQ(sustained["sentence"].get<std::string>().find("fast for "), 0u);
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

TEST_F(CliSustained, ASteadyRateIsSaidToBeSteady) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    WriteThrottle throttle(disk.loop, 20 * kMB);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttling on this machine";
    const CliResult result =
        RunCli({"sustained", "--dir", QString::fromStdString(disk.point), "--size-mb", "160",
                "--yes", "--json", QString::fromStdString(RecordPath())},
               300000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const Json sustained = ReadJson(RecordPath())["sustained"];
    EXPECT_TRUE(sustained["falls"].empty()) << sustained.dump(2);
    ASSERT_EQ(sustained["plateaus"].size(), 1u);
    EXPECT_NEAR(sustained["plateaus"][0]["mbPerSecond"].get<double>(), 20, 3);
    EXPECT_EQ(sustained["sentence"].get<std::string>().find("steady: "), 0u);
}

// Stopped mid-write: by Ctrl-C, SIGTERM and SIGHUP, and by its reader closing standard output.
struct StopCase {
    const char* name;
    bool closeOutput; // else the signal
    int signal;
    int exitStatus;
};

// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class CliSustainedStop : public CliSustained, public testing::WithParamInterface<StopCase> {};

TEST_P(CliSustainedStop, TheFileIsGoneAndTheRecordKeepsTheCurve) {
    const LoopMount disk = Disk(kRoomyDiskMB);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    WriteThrottle throttle(disk.loop, 8 * kMB);
    if (!throttle.Active()) GTEST_SKIP() << "no blkio throttling on this machine";
    const QString folder = QString::fromStdString(disk.point);

    // Standard output on a pipe of the test's own, whose reading end it can close.
    int output[2] = {-1, -1};
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    const std::string program = CliProgram().toStdString();
    const std::string directory = disk.point;
    const std::string record = RecordPath();
    std::vector<std::string> arguments{program, "sustained", "--dir",  directory, "--size-mb",
                                       "300",   "--yes",     "--json", record};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    const auto finished = [&](int& status) { return waitpid(child, &status, WNOHANG) == child; };
    int status = 0;
    bool ended = false;
    // Well into the write: its file has grown past the first seconds' few MB.
    for (int i = 0; i < 3000 && !(ended = finished(status)); ++i) {
        const QStringList files = TestFilesIn(folder);
        if (!files.isEmpty() && QFileInfo(folder + "/" + files[0]).size() > 24 * qint64(kMB)) break;
        QThread::msleep(10);
    }
    ASSERT_FALSE(ended) << "the write still ran";
    if (GetParam().closeOutput)
        close(output[0]);
    else
        ::kill(child, GetParam().signal);
    for (int i = 0; i < 2000 && !(ended = finished(status)); ++i)
        QThread::msleep(10);
    if (!ended) {
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    if (!GetParam().closeOutput) close(output[0]);
    ASSERT_TRUE(ended) << "it stopped";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().exitStatus);
    EXPECT_TRUE(TestFilesIn(folder).isEmpty()) << "the file is deleted";
    const Json saved = ReadJson(RecordPath());
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["sustained"]["end"], "stopped");
    const Json& write = saved["runs"][0]["phases"][0];
    EXPECT_EQ(write["outcome"], "aborted");
    EXPECT_GT(write["bytes"].get<std::uint64_t>(), 16 * kMB);
    EXPECT_LT(write["bytes"].get<std::uint64_t>(), 300 * kMB);
    EXPECT_GT(write["samples"].size(), 10u);
    // The curve ends at the bytes really moved: the measured ones and the block in hand.
    const auto lastBytes = write["samples"].back()["bytes"].get<std::uint64_t>();
    EXPECT_GE(lastBytes, write["bytes"].get<std::uint64_t>());
    EXPECT_LE(lastBytes, write["bytes"].get<std::uint64_t>() + kMB);
}

INSTANTIATE_TEST_SUITE_P(Ways, CliSustainedStop,
                         testing::Values(StopCase{"CtrlC", false, SIGINT, 128 + SIGINT},
                                         StopCase{"Terminated", false, SIGTERM, 128 + SIGTERM},
                                         StopCase{"HungUp", false, SIGHUP, 128 + SIGHUP},
                                         StopCase{"ClosedOutput", true, 0, 128 + SIGPIPE}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
