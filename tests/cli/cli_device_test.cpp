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
    const LoopMount disk = MountExt4Loop("disk", 64);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    CliResult result;
    const nlohmann::json report = RunWithReport(
        {"--size-mb", "20", "--block-kb", "256", "--dir", QString::fromStdString(disk.point)},
        &result);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains("other processes' I/O")) << result.err.toStdString();

    const nlohmann::json& phases = report.at("runs").at(0).at("phases");
    ASSERT_EQ(phases.size(), 3u);
    const QStringList lines = result.OutLines();
    ASSERT_EQ(lines.size(), 6) << result.out.toStdString();
    const QRegularExpression deviceLine(R"(^device moved (\d+) MB \((\d+)%\)$)");
    for (std::size_t i = 0; i < 3; ++i) {
        const nlohmann::json& phase = phases[i];
        ASSERT_EQ(phase.at("outcome"), "done") << phase.dump();
        EXPECT_EQ(phase.at("device"), DeviceName(disk.loop));
        // The file system may add its metadata, never take bytes away.
        EXPECT_GE(phase.at("deviceBytes").get<std::uint64_t>(),
                  phase.at("bytes").get<std::uint64_t>())
            << phase.dump();
        const QRegularExpressionMatch match = deviceLine.match(lines[static_cast<int>(2 * i + 1)]);
        ASSERT_TRUE(match.hasMatch()) << lines[static_cast<int>(2 * i + 1)].toStdString();
        EXPECT_GE(match.captured(2).toInt(), 100);
    }
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

// Written through the cache and read back at once, with no flush: the pages are still in memory
// (the write may not even have reached the disk), so the read phase barely touches the device.
TEST_F(CliDeviceTest, CachedReadOfASmallFileIsServedFromMemory) {
    const LoopMount disk = MountExt4Loop("disk", 64);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    CliResult result;
    const nlohmann::json report =
        RunWithReport({"--size-mb", "20", "--block-kb", "256", "--cache", "enabled", "--dir",
                       QString::fromStdString(disk.point)},
                      &result);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const nlohmann::json& read = report.at("runs").at(0).at("phases").at(1);
    ASSERT_EQ(read.at("name"), "read");
    EXPECT_EQ(read.at("device"), DeviceName(disk.loop));
    EXPECT_LT(read.at("deviceBytes").get<std::uint64_t>(),
              read.at("bytes").get<std::uint64_t>() / 10)
        << read.dump();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
}

TEST_F(CliDeviceTest, TmpfsHasNoDeviceAndTheRunGoesOn) {
    const std::string point = MountTmpfs("memory", 0, "size=32m");
    ASSERT_FALSE(point.empty());
    CliResult result;
    const nlohmann::json report = RunWithReport(
        {"--size-mb", "10", "--cache", "enabled", "--dir", QString::fromStdString(point)}, &result);
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    ASSERT_EQ(lines.size(), 6) << result.out.toStdString();
    for (int i : {1, 3, 5})
        EXPECT_EQ(lines[i], "device: none (tmpfs)");
    const nlohmann::json& phases = report.at("runs").at(0).at("phases");
    ASSERT_EQ(phases.size(), 3u);
    for (const nlohmann::json& phase : phases) {
        EXPECT_EQ(phase.at("outcome"), "done");
        EXPECT_TRUE(phase.at("device").is_null()) << phase.dump();
        EXPECT_TRUE(phase.at("deviceBytes").is_null()) << phase.dump();
    }
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(point)).isEmpty());
}

} // namespace
