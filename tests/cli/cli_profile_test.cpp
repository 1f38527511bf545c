// varnel-cli profile on real file systems: a small profile (64 MB, 0.2 s per figure) measures
// every figure as a read and a write, shows them in a table and records them as a profile; on a
// loop device of its own the device carries each figure; a signal or a closed standard output
// stops it and no file is left; options that a profile sets itself are refused.
#include "cli_process.h"
#include "platform/private_mount.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <ostream>
#include <vector>

namespace {

const QStringList kFigureNames{"seq 1M Q8T1 read",   "seq 1M Q1T1 read",  "rnd 4K Q32T1 read",
                               "rnd 4K Q1T1 read",   "seq 1M Q8T1 write", "seq 1M Q1T1 write",
                               "rnd 4K Q32T1 write", "rnd 4K Q1T1 write"};

nlohmann::json ReadJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nlohmann::json::object();
    return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
}

// The table's rows, by the figure's name.
QStringList TableRows(const CliResult& result) {
    QStringList rows;
    for (const QString& line : result.OutLines())
        for (const QString& name : kFigureNames)
            if (line.startsWith(name + " ")) rows << line;
    return rows;
}

// A figure's result in a profile record, by the figure's name; null when it is missing.
const nlohmann::json& Figure(const nlohmann::json& record, const std::string& name) {
    static const nlohmann::json kMissing;
    for (const nlohmann::json& figure : record.at("figures"))
        if (figure.at("figure") == name) return figure.at("result");
    ADD_FAILURE() << "no figure " << name;
    return kMissing;
}

// Each figure of the record is a complete measurement of its kind: its time, bytes in whole
// blocks, operations and their latency.
void ExpectMeasuredFigures(const nlohmann::json& record, double seconds) {
    ASSERT_EQ(record.at("kind"), "profile");
    ASSERT_EQ(record.at("schema"), 3);
    // A profile runs at depth: its engine is the one that carried the figures.
    EXPECT_TRUE(record.at("settings").at("engine") == "io_uring" ||
                record.at("settings").at("engine") == "threads")
        << record.at("settings").dump();
    const nlohmann::json& figures = record.at("figures");
    ASSERT_EQ(figures.size(), 8u) << record.dump();
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const nlohmann::json& figure = figures[i];
        SCOPED_TRACE(figure.at("figure").get<std::string>());
        EXPECT_EQ(figure.at("figure").get<std::string>(),
                  kFigureNames[static_cast<qsizetype>(i)].toStdString());
        const nlohmann::json& result = figure.at("result");
        ASSERT_EQ(result.at("outcome"), "done") << result.dump();
        const auto blockBytes = figure.at("blockKB").get<std::uint64_t>() * 1024;
        const auto bytes = result.at("bytes").get<std::uint64_t>();
        EXPECT_GT(bytes, 0u);
        EXPECT_EQ(bytes % blockBytes, 0u);
        // A fixed time, not a fixed amount: at least the time asked, and not far beyond it.
        EXPECT_GE(result.at("elapsedMs").get<double>(), seconds * 1000 * 0.95);
        EXPECT_LT(result.at("elapsedMs").get<double>(), seconds * 1000 + 20000);
        ASSERT_TRUE(result.at("latency").is_object()) << result.dump();
        const nlohmann::json& latency = result.at("latency");
        const auto count = latency.at("count").get<std::uint64_t>();
        EXPECT_EQ(count, bytes / blockBytes);
        // A p99.9 only where the count supports one.
        ASSERT_EQ(latency.at("p999Us").is_null(), count < 1000) << latency.dump();
        if (count >= 1000) {
            EXPECT_LE(latency.at("p50Us").get<double>(), latency.at("p999Us").get<double>());
        }
    }
}

TEST(CliProfile, SmallProfileMeasuresEveryFigureAndLeavesNoFile) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString json = dir.filePath("profile.json");
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkdir(work));
    const CliResult result = RunCli({"profile", "--size-mb", "64", "--seconds", "0.2", "--dir",
                                     work, "--json", json, "--text", dir.filePath("p.txt")});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(TestFilesIn(work).isEmpty()) << "the test file is deleted";
    EXPECT_TRUE(result.err.contains(QRegularExpression("engine ran the figures")))
        << "the note says what the engine carried: " << result.err.toStdString();

    const QStringList rows = TableRows(result);
    ASSERT_EQ(rows.size(), 8) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QRegularExpression(R"(figure\s+MB/s\s+IOPS\s+mean\s+p99\.9)")))
        << result.out.toStdString();
    const QRegularExpression row(
        R"(^(\S+ \S+ \S+ \S+)\s+(\d+\.\d)\s+(\d+)\s+\S+ [µm]?s\s+(\S+ [µm]?s|-  \(\d+ ops\)))");
    for (const QString& line : rows)
        EXPECT_TRUE(row.match(line).hasMatch()) << line.toStdString();

    const nlohmann::json record = ReadJson(json);
    ExpectMeasuredFigures(record, 0.2);
    EXPECT_EQ(record.at("settings").at("sizeMB"), 64);
    EXPECT_EQ(record.at("settings").at("figureMs"), 200);
    EXPECT_EQ(record.at("settings").at("cache"), "disabled");
    // The documented shape holds for a profile as for a run.
    ExpectMeetsTheRecordSchema(json);
    // The text block carries the same table.
    QFile text(dir.filePath("p.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString block = QString::fromUtf8(text.readAll());
    for (const QString& name : kFigureNames)
        EXPECT_TRUE(block.contains(name)) << name.toStdString();
}

// On one screen (standard output and error together, as a terminal shows them) the engine's note
// stands before the table, and the header is a line of its own.
TEST(CliProfile, TheEngineNoteStandsBeforeTheTable) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(CliProgram(),
                  {"profile", "--size-mb", "16", "--seconds", "0.1", "--dir", dir.path()});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAll()).split('\n');
    const qsizetype note = lines.indexOf(QRegularExpression("^Note: .* engine ran the figures.*"));
    const qsizetype header = lines.indexOf(QRegularExpression(R"(^figure\s+MB/s\s+IOPS.*)"));
    ASSERT_GE(note, 0) << lines.join('\n').toStdString();
    ASSERT_GE(header, 0) << lines.join('\n').toStdString();
    EXPECT_LT(note, header) << lines.join('\n').toStdString();
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty());
}

// A figure's time is the nearest whole millisecond: 0.57 s is 570 ms, not the 569 that
// 0.57 * 1000 truncates to.
TEST(CliProfile, SecondsAreRoundedToTheNearestMillisecond) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    QTemporaryDir reports;
    ASSERT_TRUE(dir.isValid() && reports.isValid());
    const QString json = reports.filePath("profile.json");
    const CliResult result = RunCli({"profile", "--size-mb", "16", "--seconds", "0.57", "--quiet",
                                     "--json", json, "--dir", dir.path()},
                                    120000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(ReadJson(json).at("settings").at("figureMs"), 570);
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty());
}

// The profile's help names the run's options it takes, not only its own.
TEST(CliProfile, HelpNamesEveryOptionItTakes) {
    const CliResult result = RunCli({"profile", "--help"});
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    for (const char* option : {"--seconds", "--dir", "--size-mb", "--cache", "--json", "--text",
                               "--csv", "--quiet", "--remove-leftovers"})
        EXPECT_TRUE(result.out.contains(option)) << option << " in " << result.out.toStdString();
}

struct QuietCase {
    const char* name;
    std::vector<const char*> arguments;
};
void PrintTo(const QuietCase& c, std::ostream* out) {
    *out << c.name;
}

class CliQuiet : public testing::TestWithParam<QuietCase> {};

// --quiet leaves out every note as well as the lines: a run at depth and a profile say nothing,
// and their record is written all the same.
TEST_P(CliQuiet, SaysNothingAndWritesTheRecord) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    QTemporaryDir reports;
    ASSERT_TRUE(dir.isValid() && reports.isValid());
    QStringList arguments;
    for (const char* argument : GetParam().arguments)
        arguments << argument;
    const QString json = reports.filePath("record.json");
    const CliResult result = RunCli(arguments << "--quiet"
                                              << "--json" << json << "--dir" << dir.path(),
                                    120000);
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(result.err.toStdString(), "");
    EXPECT_EQ(result.out.toStdString(), "");
    EXPECT_TRUE(ReadJson(json).is_object());
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faces, CliQuiet,
    testing::Values(QuietCase{"RunAtDepth", {"--size-mb", "16", "--depth", "4"}},
                    QuietCase{"Profile", {"profile", "--size-mb", "16", "--seconds", "0.1"}}),
    [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

TEST(CliProfile, ProfilesCompareFigureByFigure) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkdir(work));
    for (const char* name : {"a.json", "b.json"}) {
        const CliResult made = RunCli({"profile", "--size-mb", "16", "--seconds", "0.1", "--dir",
                                       work, "--quiet", "--json", dir.filePath(name)});
        ASSERT_EQ(made.exitStatus, 0) << made.err.toStdString();
    }
    const CliResult run =
        RunCli({"--size-mb", "10", "--dir", work, "--quiet", "--json", dir.filePath("run.json")});
    ASSERT_EQ(run.exitStatus, 0) << run.err.toStdString();

    const CliResult compared = RunCli({"compare", dir.filePath("a.json"), dir.filePath("b.json")});
    ASSERT_EQ(compared.exitStatus, 0) << compared.err.toStdString();
    const nlohmann::json first = ReadJson(dir.filePath("a.json"));
    const nlohmann::json second = ReadJson(dir.filePath("b.json"));
    for (qsizetype i = 0; i < kFigureNames.size(); ++i) {
        // "seq 1M Q8T1 read   473.0   280.3 (0.59)": the figures of both files and their ratio.
        const auto at = static_cast<std::size_t>(i);
        const double a = first.at("figures")[at].at("result").at("mbPerSecond").get<double>();
        const double b = second.at("figures")[at].at("result").at("mbPerSecond").get<double>();
        const QString expected = QString("%1 +%2 +%3 \\(%4\\)")
                                     .arg(QRegularExpression::escape(kFigureNames[i]))
                                     .arg(QString::number(a, 'f', 1), QString::number(b, 'f', 1),
                                          QString::number(b / a, 'f', 2));
        EXPECT_TRUE(compared.out.contains(QRegularExpression(expected)))
            << expected.toStdString() << "\n"
            << compared.out.toStdString();
    }

    const CliResult mixed = RunCli({"compare", dir.filePath("a.json"), dir.filePath("run.json")});
    EXPECT_EQ(mixed.exitStatus, 2);
    EXPECT_TRUE(mixed.err.contains("a profile compares only with profiles"))
        << mixed.err.toStdString();
}

class CliProfileOnDevice : public PrivateMountTest {};

// Direct I/O on a device of its own: the device moved at least every byte of every figure, and
// the queue it saw was deeper with 32 in flight than with one.
TEST_F(CliProfileOnDevice, TheDeviceCarriesEveryFigure) {
    const LoopMount disk = MountExt4Loop("disk", 128, 0, LoopIo::Direct);
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device with direct I/O";
    ASSERT_FALSE(disk.point.empty());
    const QString json = QString::fromStdString(scratch_.file("profile.json"));
    const CliResult result = RunCli({"profile", "--size-mb", "64", "--seconds", "0.2", "--dir",
                                     QString::fromStdString(disk.point), "--json", json});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(TestFilesIn(QString::fromStdString(disk.point)).isEmpty());
    const nlohmann::json record = ReadJson(json);
    ExpectMeasuredFigures(record, 0.2);
    for (const nlohmann::json& figure : record.at("figures")) {
        const nlohmann::json& result = figure.at("result");
        SCOPED_TRACE(figure.at("figure").get<std::string>());
        ASSERT_TRUE(result.at("deviceBytes").is_number()) << result.dump();
        EXPECT_GE(result.at("deviceBytes").get<std::uint64_t>(),
                  result.at("bytes").get<std::uint64_t>());
        // Each direction apart, and the figure's own carried every byte.
        ASSERT_TRUE(result.at("deviceReadBytes").is_number()) << result.dump();
        ASSERT_TRUE(result.at("deviceWrittenBytes").is_number()) << result.dump();
        EXPECT_EQ(result.at("deviceBytes").get<std::uint64_t>(),
                  result.at("deviceReadBytes").get<std::uint64_t>() +
                      result.at("deviceWrittenBytes").get<std::uint64_t>());
        const char* own =
            figure.at("transfer") == "read" ? "deviceReadBytes" : "deviceWrittenBytes";
        EXPECT_GE(result.at(own).get<std::uint64_t>(), result.at("bytes").get<std::uint64_t>());
        EXPECT_EQ(result.at("verdict"), "disk");
    }
    EXPECT_EQ(TableRows(result).size(), 8);
    EXPECT_GT(Figure(record, "rnd 4K Q32T1 read").at("deviceQueueDepth").get<double>(),
              Figure(record, "rnd 4K Q1T1 read").at("deviceQueueDepth").get<double>());
}

// On the machine's own disk (the folder for large temporary files), the 32 random reads in flight
// reach the disk: it saw a queue above one, and above what one read at a time gives. (How deep
// depends on how fast the program submits against how fast the disk answers: a completion is
// taken before the next operation is queued, so a slow build on a fast disk keeps fewer in
// flight. How many more operations per second that makes is the bench's to measure.)
TEST(CliProfileOnTheOrdinaryDisk, TheDiskSeesTheDepth) {
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath("work");
    ASSERT_TRUE(QDir().mkdir(work));
    const QString json = dir.filePath("profile.json");
    const CliResult result =
        RunCli({"profile", "--size-mb", "64", "--seconds", "0.5", "--dir", work, "--json", json});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(TestFilesIn(work).isEmpty()) << "the test file is deleted";
    const nlohmann::json record = ReadJson(json);
    const nlohmann::json& deep = Figure(record, "rnd 4K Q32T1 read");
    if (!deep.at("deviceQueueDepth").is_number() || deep.at("verdict") != "disk")
        GTEST_SKIP() << "/var/tmp is on no disk of its own here: " << deep.dump();
    const nlohmann::json& single = Figure(record, "rnd 4K Q1T1 read");
    ASSERT_TRUE(single.at("deviceQueueDepth").is_number()) << single.dump();
    EXPECT_GT(deep.at("deviceQueueDepth").get<double>(), 1.5) << result.out.toStdString();
    EXPECT_GT(deep.at("deviceQueueDepth").get<double>(),
              single.at("deviceQueueDepth").get<double>() * 1.5)
        << result.out.toStdString();
}

// A profile's file is far larger than its 0.2 s figures need: the signal comes while it runs.
struct StopCase {
    const char* name;
    int signalNumber; // 0: the reader of standard output goes away
    int exitStatus;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class CliProfileStop : public testing::TestWithParam<StopCase> {};

TEST_P(CliProfileStop, StopsSoonAndLeavesNoFile) {
    const StopCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // Standard output is a pipe of the test's own, so that closing its read end really closes
    // it (QProcess only stops listening to its own).
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    QProcess process;
    process.setChildProcessModifier([&output] { ::dup2(output[1], STDOUT_FILENO); });
    // Long figures on a file that fills quickly: the stop comes during a figure.
    process.start(CliProgram(),
                  {"profile", "--size-mb", "32", "--seconds", "60", "--dir", dir.path()});
    ASSERT_TRUE(process.waitForStarted());
    ::close(output[1]);
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    // Mid-profile: the table's header is out, the first figure is running.
    QByteArray printed;
    const bool measuring = QTest::qWaitFor(
        [&] {
            char chunk[4096];
            const ssize_t got = ::read(output[0], chunk, sizeof chunk);
            if (got > 0) printed.append(chunk, static_cast<qsizetype>(got));
            return printed.contains("figure ");
        },
        60000);
    if (!measuring) ::close(output[0]);
    ASSERT_TRUE(measuring) << printed.toStdString();
    ASSERT_FALSE(TestFilesIn(dir.path()).isEmpty()) << "the test file is there while it runs";
    QElapsedTimer stopping;
    stopping.start();
    // A signal's case keeps standard output open until the end: only the signal stops it.
    if (c.signalNumber != 0) {
        EXPECT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signalNumber), 0);
    } else {
        ::close(output[0]);
    }
    const bool finished = process.waitForFinished(30000);
    if (c.signalNumber != 0) ::close(output[0]);
    ASSERT_TRUE(finished);
    // Generous: the figure stops within half a second; a loaded machine adds its own delays.
    EXPECT_LT(stopping.elapsed(), 10000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "it ends itself";
    EXPECT_EQ(process.exitCode(), c.exitStatus);
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty()) << "the test file is deleted";
}

INSTANTIATE_TEST_SUITE_P(Stops, CliProfileStop,
                         testing::Values(StopCase{"Hangup", SIGHUP, 129},
                                         StopCase{"Interrupt", SIGINT, 130},
                                         StopCase{"Terminate", SIGTERM, 143},
                                         StopCase{"ClosedOutput", 0, 128 + SIGPIPE}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

struct RefusedCase {
    const char* name;
    QStringList arguments;
    const char* named; // the option the refusal names
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class CliProfileRefusal : public testing::TestWithParam<RefusedCase> {};

TEST_P(CliProfileRefusal, ExitsTwoNamingTheOption) {
    const RefusedCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-profile-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const CliResult result =
        RunCli(QStringList{"profile", "--size-mb", "16", "--dir", dir.path()} + c.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.err.contains(c.named)) << result.err.toStdString();
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliProfileRefusal,
    testing::Values(RefusedCase{"Depth", {"--depth", "4"}, "--depth: does not apply to a profile"},
                    RefusedCase{"Threads", {"--threads", "2"}, "--threads: does not apply"},
                    RefusedCase{"BlockSize", {"--block-kb", "4"}, "--block-kb: does not apply"},
                    RefusedCase{"Runs", {"--runs", "3"}, "--runs: does not apply"},
                    RefusedCase{"SecondsTooShort", {"--seconds", "0.01"}, "--seconds"},
                    RefusedCase{"SecondsNotANumber", {"--seconds", "five"}, "--seconds"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

} // namespace
