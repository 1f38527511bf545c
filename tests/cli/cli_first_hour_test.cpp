// What a new user of varnel-cli meets in the first hour: refusals that name what is wrong in plain
// words, --remove-leftovers alone that only cleans, a block size that does not fill the disk's
// sectors named before the run, and one way to write the device's share.
#include "cli/run_report.h"
#include "cli_process.h"
#include "engine/record_text.h"
#include "platform/private_mount.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sys/mount.h>
#include <vector>

namespace {

QStringList TestFiles(const QString& directory) {
    return QDir(directory).entryList({"VRN*"}, QDir::Files);
}

struct NumberCase {
    const char* name;
    const char* option;
    const char* value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class CliNotANumber : public testing::TestWithParam<NumberCase> {};

TEST_P(CliNotANumber, SaysTheValueIsNoNumber) {
    const NumberCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    const CliResult result = RunCli({c.option, c.value, "--dir", dir.path()});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.err.contains(QString("%1: %2 is no number").arg(c.option, c.value)))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("not in range")) << result.err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, CliNotANumber,
                         testing::Values(NumberCase{"SizeOfLetters", "--size-mb", "abc"},
                                         NumberCase{"SizeWithUnit", "--size-mb", "10G"},
                                         NumberCase{"BlockWithDecimals", "--block-kb", "4.5"},
                                         NumberCase{"RunsAsAWord", "--runs", "five"},
                                         NumberCase{"DepthWithDecimals", "--depth", "1.5"},
                                         NumberCase{"ThreadsWithDecimals", "--threads", "1.5"}),
                         [](const testing::TestParamInfo<NumberCase>& info) {
                             return std::string(info.param.name);
                         });

// Input no run can be made of, each refused with exit status 2 and words that say what is
// wrong, before any file exists.
struct HostileCase {
    const char* name;
    std::vector<const char*> arguments; // the test's folder is given with --dir before them
    const char* says;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class CliHostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(CliHostileInput, IsRefusedSayingWhatIsWrong) {
    const HostileCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    QStringList arguments{"--dir", dir.path()};
    for (const char* argument : c.arguments)
        arguments << QString(argument).replace("DIR", dir.path());
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(c.says)) << result.err.toStdString();
    // The parser's own words never reach the user.
    for (const char* parserWords :
         {"not in range", "not expected:", "At Most", "required", "not in {"})
        EXPECT_FALSE(result.err.contains(parserWords)) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(QDir(dir.path()).isEmpty())
        << QDir(dir.path()).entryList().join(", ").toStdString();
}

constexpr const char* kTwoOutputs = "two outputs there could not be told apart";
constexpr const char* kNotForCompare = "does not apply to compare";

INSTANTIATE_TEST_SUITE_P(
    Options, CliHostileInput,
    testing::Values(
        HostileCase{"SecondsNaN", {"profile", "--seconds", "nan"}, "--seconds: nan is no number"},
        HostileCase{
            "SecondsInfinite", {"profile", "--seconds", "inf"}, "--seconds: inf is no number"},
        HostileCase{"SecondsBeyondADouble",
                    {"profile", "--seconds", "1e999"},
                    "--seconds: 1e999 is no number"},
        HostileCase{"SecondsInHexadecimal",
                    {"profile", "--seconds", "0x10"},
                    "--seconds: 0x10 is no number"},
        HostileCase{"SustainedDepthWithDecimals",
                    {"sustained", "--depth", "1.5"},
                    "--depth: 1.5 is no number: give a whole number"},
        HostileCase{"SustainedSizeWithDecimals",
                    {"sustained", "--size-mb", "2.5"},
                    "--size-mb: 2.5 is no number: give a whole number"},
        HostileCase{"JsonAndCsvOnStandardOutput", {"--json", "-", "--csv", "-"}, kTwoOutputs},
        HostileCase{"JsonAndTextOnStandardOutput", {"--json", "-", "--text", "-"}, kTwoOutputs},
        HostileCase{"ProfileJsonAndCsvOnStandardOutput",
                    {"profile", "--json", "-", "--csv", "-"},
                    kTwoOutputs},
        HostileCase{"SustainedJsonAndCsvOnStandardOutput",
                    {"sustained", "--json", "-", "--csv", "-"},
                    kTwoOutputs},
        HostileCase{
            "JsonBeforeCompare", {"--json", "DIR/out.json", "compare", "a", "b"}, kNotForCompare},
        HostileCase{"SizeBeforeCompare", {"--size-mb", "100", "compare", "a", "b"}, kNotForCompare},
        HostileCase{"RandomBeforeSustained",
                    {"--random", "read", "sustained", "--yes"},
                    "--random: does not apply to a sustained write"},
        HostileCase{"MistypedOptionWithItsValue",
                    {"--size", "100"},
                    "--size is no option of varnel-cli; did you mean --size-mb?"},
        HostileCase{"MistypedOptionOfSustained",
                    {"sustained", "--yes", "--sizemb", "5"},
                    "--sizemb is no option of varnel-cli; did you mean --size-mb?"},
        HostileCase{"MistypedOptionOfProfile",
                    {"profile", "--second", "1"},
                    "--second is no option of varnel-cli; did you mean --seconds?"},
        HostileCase{"NoOptionNearIt", {"--bogus"}, "--bogus is no option of varnel-cli: --help"},
        HostileCase{"AWordNoCommandHas", {"extra"}, "extra is not expected here: a command is"},
        HostileCase{"AnOptionTwice",
                    {"--size-mb", "10", "--size-mb", "20"},
                    "--size-mb is given more than once: give it once"},
        HostileCase{"AnOptionWithoutItsValue", {"--json"}, "--json needs a value after it"},
        HostileCase{"SecondsTooShort",
                    {"profile", "--seconds", "0.01"},
                    "--seconds: 0.01 is out of range: give 0.1 to 3600"},
        HostileCase{"AnUnknownCacheMode",
                    {"--cache", "fast"},
                    "--cache: fast is no cache mode: give disabled, enabled or temp"},
        HostileCase{"TwoCommands", {"profile", "sustained"}, "commands of their own: give one"},
        HostileCase{"FolderOnBothSidesOfSustained",
                    {"sustained", "--dir", "DIR", "--yes"},
                    "--dir: given both before and after \"sustained\""}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Still a number out of range is said so.
TEST(CliNotANumber, ANumberOutOfRangeIsStillSaidToBeOutOfRange) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    const CliResult result = RunCli({"--size-mb", "9", "--dir", dir.path()});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.err.contains("--size-mb")) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("no number")) << result.err.toStdString();
}

TEST(CliMissingFolder, AFileGivenAsTheFolderIsNamedAsNoFolder) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    const QString file = dir.filePath("plain");
    std::ofstream(file.toStdString()) << "x";
    const CliResult result = RunCli({"--size-mb", "10", "--dir", file});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err.trimmed(), "--dir: " + file + " is not a folder");
    EXPECT_TRUE(result.out.isEmpty());
}

class CliRemoveLeftovers : public testing::Test {
protected:
    QString Leftover() {
        const QString path = dir_.filePath("VRNabc123.tmp");
        std::ofstream(path.toStdString()) << "left behind by a killed run";
        return path;
    }
    QTemporaryDir dir_{"/var/tmp/varnel-cli-XXXXXX"};
};

TEST_F(CliRemoveLeftovers, AloneItRemovesThemAndRunsNothing) {
    const QString leftover = Leftover();
    const CliResult result = RunCli({"--remove-leftovers", "--dir", dir_.path()}, 20000);
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(result.err.contains("deleted " + leftover)) << result.err.toStdString();
    // No run: no storage line, no result line, no test file.
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(TestFiles(dir_.path()).isEmpty());
}

TEST_F(CliRemoveLeftovers, AloneWithNothingToRemoveSaysSoAndRunsNothing) {
    const CliResult result = RunCli({"--remove-leftovers", "--dir", dir_.path()}, 20000);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.err.contains("no test files left by earlier runs in"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(CliRemoveLeftovers, WithRunOptionsItCleansAndThenRuns) {
    const QString leftover = Leftover();
    const CliResult result = RunCli(
        {"--remove-leftovers", "--size-mb", "10", "--cache", "enabled", "--dir", dir_.path()});
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(PrintedPhases(result.OutLines()).size(), 3u) << result.out.toStdString();
    EXPECT_TRUE(TestFiles(dir_.path()).isEmpty());
}

// A folder the test file cannot be created in is the run's own failure: the write line, the
// system's reason, exit 1, and an error phase in the JSON.
class CliReadOnlyFolder : public PrivateMountTest {};

TEST_F(CliReadOnlyFolder, PrintsTheWriteLineAndTheReasonAndRecordsAnErrorPhase) {
    const std::string point = MountTmpfs("ro", MS_RDONLY, "size=64m");
    ASSERT_FALSE(point.empty());
    const QString folder = QString::fromStdString(point);
    const CliResult lines = RunCli({"--size-mb", "10", "--cache", "enabled", "--dir", folder});
    EXPECT_EQ(lines.exitStatus, 1);
    const QStringList out = lines.OutLines();
    ASSERT_EQ(out.size(), 2) << lines.out.toStdString();
    EXPECT_TRUE(out[0].startsWith(folder + " on ")) << out[0].toStdString();
    EXPECT_EQ(out[1], "Sequential write: Aborted...");
    EXPECT_TRUE(lines.err.contains(QString::fromLocal8Bit(std::strerror(EROFS))))
        << lines.err.toStdString();

    const CliResult json =
        RunCli({"--size-mb", "10", "--cache", "enabled", "--dir", folder, "--json", "-"});
    EXPECT_EQ(json.exitStatus, 1);
    const nlohmann::json report = nlohmann::json::parse(json.out.toStdString());
    const nlohmann::json& phases = report.at("runs")[0].at("phases");
    ASSERT_EQ(phases.size(), 1u);
    EXPECT_EQ(phases[0].at("outcome"), "error");
    EXPECT_EQ(phases[0].at("error"), std::strerror(EROFS));
    EXPECT_TRUE(phases[0].at("verdict").is_null());
    EXPECT_TRUE(report.at("median").at("write").is_null());
}

// A loop device of 4096-byte sectors: a 3 KB block ends inside a sector.
class CliSectorFit : public PrivateMountTest {};

TEST_F(CliSectorFit, ABlockThatIsNoMultipleOfTheSectorIsNamedBeforeTheRun) {
    const LoopMount disk = MountExt4Loop("disk", 64, 4096);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    const QString loop = QString::fromStdString(disk.loop.substr(disk.loop.rfind('/') + 1));
    const QString folder = QString::fromStdString(disk.point);
    const QString note = "Note: the block size of 3 KB is no multiple of " + loop +
                         "'s physical sector size, 4096 bytes";

    const CliResult partial =
        RunCli({"--size-mb", "16", "--block-kb", "3", "--cache", "enabled", "--dir", folder});
    ASSERT_EQ(partial.exitStatus, 0) << partial.err.toStdString();
    EXPECT_TRUE(partial.err.contains(note)) << partial.err.toStdString();
    EXPECT_TRUE(partial.err.contains("read-modify-write")) << partial.err.toStdString();
    // A device line that shows more than the phase's bytes says why; one that does not, says
    // nothing of it.
    const std::vector<PrintedPhase> phases = PrintedPhases(partial.OutLines());
    ASSERT_EQ(phases.size(), 3u) << partial.out.toStdString();
    const QRegularExpression share(R"(^device moved \d+ MB \((\d+)%\))");
    for (const PrintedPhase& phase : phases) {
        ASSERT_FALSE(phase.under.isEmpty()) << phase.result.toStdString();
        const QRegularExpressionMatch match = share.match(phase.under[0]);
        ASSERT_TRUE(match.hasMatch()) << phase.under[0].toStdString();
        EXPECT_EQ(phase.under[0].endsWith(
                      ", more than the phase's: read-modify-write of partial sectors"),
                  match.captured(1).toInt() > 100)
            << phase.under[0].toStdString();
    }

    // Whole sectors: no note.
    const CliResult whole =
        RunCli({"--size-mb", "16", "--block-kb", "4", "--cache", "enabled", "--dir", folder});
    ASSERT_EQ(whole.exitStatus, 0) << whole.err.toStdString();
    EXPECT_FALSE(whole.err.contains("no multiple")) << whole.err.toStdString();
    EXPECT_FALSE(whole.out.contains("read-modify-write")) << whole.out.toStdString();
    EXPECT_TRUE(TestFiles(folder).isEmpty());
}

StorageIdentity DiskOfSectors(std::uint32_t physicalSectorBytes) {
    StorageIdentity storage;
    storage.device = "sda1";
    DiskIdentity disk;
    disk.name = "sda";
    disk.physicalSectorBytes = physicalSectorBytes;
    storage.disks.push_back(disk);
    return storage;
}

struct DeviceCase {
    const char* name;
    std::uint32_t sectorBytes;
    std::int64_t blockBytes;
    std::uint64_t deviceBytes;
    const char* line;
};

void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.name;
}

class DeviceLineTest : public testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceLineTest, SaysWhyTheDeviceMovedMore) {
    const DeviceCase& c = GetParam();
    PhaseRecord phase;
    phase.bytes = 10 * 1048576;
    phase.deviceBytes = c.deviceBytes;
    EXPECT_EQ(DeviceLine(DiskOfSectors(c.sectorBytes), phase, c.blockBytes), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DeviceLineTest,
    testing::Values(
        DeviceCase{"PartialSectorsAndMore", 4096, 3072, 15 * 1048576,
                   "device moved 15 MB (150%), more than the phase's: read-modify-write of "
                   "partial sectors"},
        DeviceCase{"PartialSectorsNoMore", 4096, 3072, 10 * 1048576, "device moved 10 MB (100%)"},
        DeviceCase{"WholeSectorsAndMore", 4096, 4096, 15 * 1048576, "device moved 15 MB (150%)"},
        DeviceCase{"UnknownSectors", 0, 3072, 15 * 1048576, "device moved 15 MB (150%)"},
        DeviceCase{"SmallSectors", 512, 3072, 15 * 1048576, "device moved 15 MB (150%)"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

// The device's share reads the same in the text block and on the terminal: "100%".
TEST(DeviceShare, IsWrittenOneWayInTheTextBlockAndOnTheTerminal) {
    PhaseRecord phase;
    phase.line = "10MB in 1.00s = 10.0MB per second";
    phase.bytes = 10 * 1048576;
    phase.deviceBytes = 10 * 1048576 + 4096;
    phase.operationsPerSecond = 160.0;
    const std::string text = PhaseResultLine(phase);
    const std::string terminal = DeviceLine(DiskOfSectors(512), phase, 65536);
    EXPECT_NE(text.find("device moved 100%"), std::string::npos) << text;
    EXPECT_NE(terminal.find("(100%)"), std::string::npos) << terminal;
    EXPECT_EQ(DeviceShare(*phase.deviceBytes, phase.bytes), "100%");
    EXPECT_EQ(text.find("100 %"), std::string::npos) << text;
}

} // namespace
