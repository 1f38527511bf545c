// varnel-cli's device figures on real mounts: a direct run on ext4 over a loop device of its own
// is carried by the device; a cached read of a small file is not; tmpfs has no device at all.
#include "cli_process.h"
#include "platform/private_mount.h"

#include <QFile>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace {

class CliDeviceTest : public PrivateMountTest {
protected:
    // The report written to the scratch directory, beside the mount: its bytes do not count.
    nlohmann::json RunWithReport(QStringList arguments, CliResult* result) {
        const QString jsonPath = QString::fromStdString(scratch_.file("report.json"));
        *result = RunCli(arguments << "--json" << jsonPath);
        QFile file(jsonPath);
        if (!file.open(QIODevice::ReadOnly)) return nlohmann::json::object();
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    static std::string DeviceName(const std::string& loop) {
        return loop.substr(loop.find_last_of('/') + 1);
    }
};

TEST_F(CliDeviceTest, DirectRunIsCarriedByTheDeviceInEveryPhase) {
    const LoopMount disk = MountExt4Loop("disk", 64, 0, LoopIo::Direct);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device with direct I/O";
    ASSERT_FALSE(disk.point.empty());
    CliResult result;
    const nlohmann::json record = RunWithReport(
        {"--size-mb", "20", "--block-kb", "256", "--dir", QString::fromStdString(disk.point)},
        &result);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("other processes' I/O")) << result.err.toStdString();

    // The record names the loop device and the file behind it.
    const nlohmann::json& storage = record.at("storage");
    EXPECT_EQ(storage.at("device"), DeviceName(disk.loop));
    ASSERT_EQ(storage.at("disks").size(), 1u) << storage.dump();
    EXPECT_EQ(storage.at("disks")[0].at("transport"), "loop");
    EXPECT_EQ(storage.at("disks")[0].at("backingFile"), scratch_.file("disk.img"));
    EXPECT_EQ(record.at("folder").at("fileSystemType"), "ext4");
    const QStringList lines = result.OutLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].startsWith(
        QString::fromStdString(disk.point + " on " + DeviceName(disk.loop) + ": loop")))
        << lines[0].toStdString();

    const nlohmann::json& phases = record.at("runs").at(0).at("phases");
    ASSERT_EQ(phases.size(), 3u);
    const std::vector<PrintedPhase> printed = PrintedPhases(lines);
    ASSERT_EQ(printed.size(), 3u) << result.out.toStdString();
    const QRegularExpression deviceLine(
        R"(^device moved (\d+) MB \((\d+)%\), queue depth \d+\.\d$)");
    for (std::size_t i = 0; i < 3; ++i) {
        const nlohmann::json& phase = phases[i];
        ASSERT_EQ(phase.at("outcome"), "done") << phase.dump();
        // The file system may add its metadata, never take bytes away.
        EXPECT_GE(phase.at("deviceBytes").get<std::uint64_t>(),
                  phase.at("bytes").get<std::uint64_t>())
            << phase.dump();
        EXPECT_EQ(phase.at("verdict"), "disk");
        ASSERT_EQ(printed[i].under.size(), 1) << "no verdict line for the disk's own figure";
        const QRegularExpressionMatch match = deviceLine.match(printed[i].under[0]);
        ASSERT_TRUE(match.hasMatch()) << printed[i].under[0].toStdString();
        EXPECT_GE(match.captured(2).toInt(), 100);
    }
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

// Written through the cache and read back at once, with no flush: the pages are still in memory
// (the write may not even have reached the disk), so the read phase barely touches the device,
// and the verdict says the figure is the cache's.
TEST_F(CliDeviceTest, CachedReadOfASmallFileIsJudgedTheCaches) {
    const LoopMount disk = MountExt4Loop("disk", 64, 0, LoopIo::Direct);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device with direct I/O";
    ASSERT_FALSE(disk.point.empty());
    CliResult result;
    const nlohmann::json record =
        RunWithReport({"--size-mb", "20", "--block-kb", "256", "--cache", "enabled", "--dir",
                       QString::fromStdString(disk.point)},
                      &result);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const nlohmann::json& read = record.at("runs").at(0).at("phases").at(1);
    ASSERT_EQ(read.at("phase"), "read");
    EXPECT_LT(read.at("deviceBytes").get<std::uint64_t>(),
              read.at("bytes").get<std::uint64_t>() / 10)
        << read.dump();
    EXPECT_EQ(read.at("verdict"), "cache");
    const std::vector<PrintedPhase> printed = PrintedPhases(result.OutLines());
    ASSERT_EQ(printed.size(), 3u) << result.out.toStdString();
    ASSERT_EQ(printed[1].under.size(), 2) << result.out.toStdString();
    EXPECT_TRUE(printed[1].under[1].startsWith("cache: the disk moved "))
        << printed[1].under[1].toStdString();
    EXPECT_TRUE(printed[1].under[1].endsWith("the figure is mostly the cache's"))
        << printed[1].under[1].toStdString();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

TEST_F(CliDeviceTest, TmpfsHasNoDeviceAndEveryFigureIsTheMemorys) {
    const std::string point = MountTmpfs("memory", 0, "size=32m");
    ASSERT_FALSE(point.empty());
    CliResult result;
    const nlohmann::json record = RunWithReport(
        {"--size-mb", "10", "--cache", "enabled", "--dir", QString::fromStdString(point)}, &result);
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QString::fromStdString(point) + " on no block device: tmpfs");
    const std::vector<PrintedPhase> printed = PrintedPhases(lines);
    ASSERT_EQ(printed.size(), 3u) << result.out.toStdString();
    for (const PrintedPhase& phase : printed) {
        ASSERT_EQ(phase.under.size(), 2) << phase.result.toStdString();
        EXPECT_EQ(phase.under[0], "device: none (tmpfs)");
        EXPECT_TRUE(phase.under[1].startsWith("memory: ")) << phase.under[1].toStdString();
    }
    EXPECT_TRUE(record.at("storage").at("device").is_null());
    for (const nlohmann::json& phase : record.at("runs").at(0).at("phases")) {
        EXPECT_EQ(phase.at("outcome"), "done");
        EXPECT_TRUE(phase.at("deviceBytes").is_null()) << phase.dump();
        EXPECT_EQ(phase.at("verdict"), "memory");
    }
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(point)).isEmpty());
}

} // namespace
