// varnel-cli as a user and a script meet it: its lines, its JSON, its exit statuses, and a test
// file that is never left behind.
#include "cli_process.h"
#include "engine/result_lines.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <ostream>

namespace {

class CliRunTest : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(TestFilesIn(dir_.path()).isEmpty())
            << TestFilesIn(dir_.path()).join(", ").toStdString();
    }
    // A small cached run: any file system takes it, and it takes milliseconds.
    QStringList SmallRun(QStringList more = {}) const {
        return QStringList{"--size-mb", "10",      "--block-kb", "64",
                           "--cache",   "enabled", "--dir",      dir_.path()} +
               more;
    }

    QTemporaryDir dir_{"/var/tmp/varnel-cli-XXXXXX"};
};

TEST_F(CliRunTest, CompletedRunPrintsTheWindowsThreeLinesAndExitsZero) {
    const CliResult result = RunCli(SmallRun());
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    ASSERT_EQ(lines.size(), 6) << result.out.toStdString();
    const QString figures = R"(in \d+\.\d\ds = \d+\.\dMB per second$)";
    EXPECT_TRUE(QRegularExpression("^Sequential write: 10MB " + figures).match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression("^Sequential read: 10MB " + figures).match(lines[2]).hasMatch())
        << lines[2].toStdString();
    EXPECT_TRUE(QRegularExpression("^Random access: 1MB " + figures).match(lines[4]).hasMatch())
        << lines[4].toStdString();
    // Under each result, what the folder's device moved, or the file system that has none.
    const QRegularExpression deviceLine(R"(^(device moved \d+ MB \(\d+%\)|device: none \(.+\))$)");
    for (int i : {1, 3, 5})
        EXPECT_TRUE(deviceLine.match(lines[i]).hasMatch()) << lines[i].toStdString();
    EXPECT_FALSE(result.err.contains('\r'))
        << "no progress line when standard error is no terminal";
}

TEST_F(CliRunTest, JsonCarriesEveryFigureComputedByTheWindowsCode) {
    const CliResult result = RunCli(SmallRun({"--random", "read", "--json", "-"}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const nlohmann::json report = nlohmann::json::parse(result.out.toStdString());
    EXPECT_EQ(report.at("version"), VARNEL_VERSION);
    const nlohmann::json& settings = report.at("settings");
    EXPECT_EQ(settings.at("sizeMB"), 10);
    EXPECT_EQ(settings.at("blockKB"), 64);
    EXPECT_EQ(settings.at("cache"), "enabled");
    EXPECT_EQ(settings.at("random"), "read");
    EXPECT_EQ(settings.at("runs"), 1);
    for (const char* key : {"dir", "flush", "optimize", "json", "quiet"})
        EXPECT_TRUE(settings.contains(key)) << key;
    const nlohmann::json& directory = report.at("directory");
    EXPECT_EQ(directory.at("path"), dir_.path().toStdString());
    EXPECT_FALSE(directory.at("fileSystem").get<std::string>().empty());
    EXPECT_GT(directory.at("freeBytes").get<std::uint64_t>(), 0u);

    ASSERT_EQ(report.at("runs").size(), 1u);
    const nlohmann::json& phases = report.at("runs")[0].at("phases");
    ASSERT_EQ(phases.size(), 3u);
    const char* const names[] = {"write", "read", "random"};
    const std::uint64_t bytes[] = {10485760, 10485760, 1048576};
    for (std::size_t i = 0; i < 3; ++i) {
        const nlohmann::json& phase = phases[i];
        EXPECT_EQ(phase.at("name"), names[i]);
        EXPECT_EQ(phase.at("outcome"), "done");
        EXPECT_EQ(phase.at("bytes"), bytes[i]);
        EXPECT_FALSE(phase.contains("error"));
        // A device's name comes with its bytes; a folder on none has neither.
        ASSERT_TRUE(phase.contains("device") && phase.contains("deviceBytes")) << phase.dump();
        EXPECT_EQ(phase.at("device").is_null(), phase.at("deviceBytes").is_null()) << phase.dump();
        const auto ms = phase.at("ms").get<std::uint32_t>();
        EXPECT_GE(ms, 1u) << "a completed phase counts at least 1 ms";
        EXPECT_EQ(phase.at("line"), ResultLine(bytes[i], ms).toStdString());
        const float rate = RateMBPerSecond(bytes[i], ms);
        EXPECT_EQ(phase.at("mbPerSecond").get<double>(), static_cast<double>(rate));
        EXPECT_EQ(report.at("median").at(names[i]).get<double>(), static_cast<double>(rate));
    }
}

TEST_F(CliRunTest, FiveRunsPrintEachRunAndTheMedians) {
    const QString jsonPath = dir_.filePath("report.json");
    const CliResult result = RunCli(SmallRun({"--runs", "5", "--json", jsonPath}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    // Each run: its heading, and three results each with its device line.
    ASSERT_EQ(lines.size(), 5 * 7 + 4) << result.out.toStdString();
    EXPECT_EQ(lines[0], "Run 1 of 5");
    EXPECT_EQ(lines[28], "Run 5 of 5");
    EXPECT_EQ(lines[35], "Median of 5 runs");

    QFile file(jsonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json report = nlohmann::json::parse(file.readAll().toStdString());
    ASSERT_EQ(report.at("runs").size(), 5u);
    const char* const names[] = {"write", "read", "random"};
    const char* const labels[] = {"Sequential write: ", "Sequential read: ", "Random access: "};
    for (std::size_t phase = 0; phase < 3; ++phase) {
        std::vector<double> rates;
        for (const nlohmann::json& run : report.at("runs"))
            rates.push_back(run.at("phases")[phase].at("mbPerSecond").get<double>());
        std::sort(rates.begin(), rates.end());
        EXPECT_EQ(report.at("median").at(names[phase]).get<double>(), rates[2]);
        EXPECT_EQ(lines[36 + static_cast<int>(phase)],
                  labels[phase] + QString::asprintf("%.1fMB per second", rates[2]));
    }
}

TEST_F(CliRunTest, QuietRunPrintsNothingAndStillMeasures) {
    const CliResult result = RunCli(SmallRun({"--quiet"}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
}

TEST_F(CliRunTest, MissingFolderPrintsTheWriteLineAndTheReasonAndExitsOne) {
    const CliResult result =
        RunCli({"--size-mb", "10", "--cache", "enabled", "--dir", dir_.filePath("missing")});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.OutLines(), QStringList{"Sequential write: Aborted..."});
    EXPECT_TRUE(result.err.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << result.err.toStdString();
}

TEST_F(CliRunTest, FailureIsAnErrorPhaseInTheJson) {
    const CliResult result = RunCli({"--size-mb", "10", "--cache", "enabled", "--dir",
                                     dir_.filePath("missing"), "--json", "-"});
    EXPECT_EQ(result.exitStatus, 1);
    const nlohmann::json report = nlohmann::json::parse(result.out.toStdString());
    const nlohmann::json& phases = report.at("runs")[0].at("phases");
    ASSERT_EQ(phases.size(), 1u);
    EXPECT_EQ(phases[0].at("outcome"), "error");
    EXPECT_EQ(phases[0].at("error"), std::strerror(ENOENT));
    EXPECT_TRUE(report.at("median").at("write").is_null());
}

struct RefusalCase {
    const char* name;
    QStringList arguments;
    const char* namedOption;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusal : public CliRunTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CliRefusal, BadOptionIsRefusedWithStatusTwoBeforeAnyFileExists) {
    const RefusalCase& c = GetParam();
    const CliResult result = RunCli(QStringList{"--dir", dir_.path()} + c.arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(c.namedOption)) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << "nothing may be created";
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliRefusal,
    testing::Values(RefusalCase{"SizeNotANumber", {"--size-mb", "ten"}, "--size-mb"},
                    RefusalCase{"SizeBelowTen", {"--size-mb", "9"}, "--size-mb"},
                    RefusalCase{"SizeTooLarge", {"--size-mb", "2097152"}, "--size-mb"},
                    RefusalCase{"SizeWithUnit", {"--size-mb", "10M"}, "--size-mb"},
                    RefusalCase{"BlockOfZero", {"--block-kb", "0"}, "--block-kb"},
                    RefusalCase{"BlockNegative", {"--block-kb", "-64"}, "--block-kb"},
                    RefusalCase{"BlockTooLarge", {"--block-kb", "2096128"}, "--block-kb"},
                    RefusalCase{"UnknownCacheMode", {"--cache", "sometimes"}, "--cache"},
                    RefusalCase{"FlushWithoutCache", {"--flush"}, "--flush"},
                    RefusalCase{
                        "OptimizeAsTempfile", {"--cache", "temp", "--optimize"}, "--optimize"},
                    RefusalCase{"UnknownRandomMode", {"--random", "write"}, "--random"},
                    RefusalCase{"NoRuns", {"--runs", "0"}, "--runs"},
                    RefusalCase{"UnknownOption", {"--size", "10"}, "--size"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(CliInfo, VersionAndHelpExitZero) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out.trimmed(), QString("varnel-cli ") + VARNEL_VERSION);
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* option : {"--size-mb", "--block-kb", "--dir", "--cache", "--flush",
                               "--optimize", "--random", "--runs", "--json", "--quiet"})
        EXPECT_TRUE(help.out.contains(option)) << option;
}

} // namespace
