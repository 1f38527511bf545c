// varnel-cli as a user and a script meet it: its lines, its JSON, its exit statuses, and a test
// file that is never left behind.
#include "cli_process.h"
#include "engine/record_json.h"
#include "engine/record_text.h"
#include "engine/result_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

namespace {

// Each test gets a fresh fixture and so a folder of its own: a test runs the real program through
// RunCli with the arguments from SmallRun, then judges the exit status, the two output streams and
// any files the run wrote. The check for leftover test files sits in TearDown, so it covers tests
// that stop at a failed ASSERT too.
class CliRunTest : public testing::Test {
protected:
    // Runs while dir_ still exists, since members are destroyed only after TearDown; later there
    // would be no folder left to look in. The names of the files found go into the failure
    // message.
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

    // QTemporaryDir replaces the XXXXXX with random characters and deletes the folder with its
    // contents on destruction, so records a failed test leaves behind go with it.
    QTemporaryDir dir_{"/var/tmp/varnel-cli-XXXXXX"};
};

TEST_F(CliRunTest, CompletedRunPrintsTheFolderThenEachPhaseWithItsDeviceAndVerdict) {
    const CliResult result = RunCli(SmallRun());
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    ASSERT_FALSE(lines.isEmpty());
    // Before the run: the folder, its disk and file system.
    EXPECT_TRUE(lines[0].startsWith(dir_.path() + " on ")) << lines[0].toStdString();
    const std::vector<PrintedPhase> phases = PrintedPhases(lines);
    // Must stop the test here on a wrong count: the code below calls front() and indexes phases 0
    // to 2.
    ASSERT_EQ(phases.size(), 3u) << result.out.toStdString();
    // The shared tail of a result line. It is appended to each start below, so that the ^ there
    // and the $ here together pin the whole line, as in "Sequential write: 10MB in 0.05s = 200.0MB
    // per second".
    const QString figures = R"(in \d+\.\d\ds = \d+\.\dMB per second$)";
    const char* const starts[] = {"^Sequential write: 10MB ", "^Sequential read: 10MB ",
                                  "^Random access: 1MB "};
    // Two forms pass: the megabytes the device moved with their percentage and perhaps a queue
    // depth, or "none" with some reason in brackets. Which one appears depends on the machine, so
    // the test accepts either.
    const QRegularExpression deviceLine(
        R"(^(device moved \d+ MB \(\d+%\)(, queue depth \d+\.\d)?|device: none \(.+\))$)");
    // p50, max and mean must be figures, while p99 and p99.9 may be a dash. At 64 KB a block the
    // 10 MB phases make 10240 / 64 = 160 operations and the 1 MB random phase only 1024 / 64 = 16,
    // few for the high percentiles.
    const QRegularExpression latencyLine(
        R"(^latency: p50 [0-9.]+ (µs|ms|s) · p99 ([0-9.]+ (µs|ms|s)|-) · p99\.9 ([0-9.]+ (µs|ms|s)|- \(\d+ ops\)) · max [0-9.]+ (µs|ms|s) · mean [0-9.]+ (µs|ms|s)$)");
    // 160 writes support no p99.9: the line says "-" with the count.
    EXPECT_TRUE(phases.front().latency.contains("p99.9 - (160 ops)"))
        << phases.front().latency.toStdString();
    // A phase of under half a second says so, and what lengthens it.
    const QRegularExpression shortNote(
        R"(^too short to trust: 0\.\d{3} s, under 0\.5 s; a larger test size \(--size-mb\) makes it longer$)");
    // The verdict opens with one of these four words and must go on with some text after the
    // colon.
    const QRegularExpression verdictLine("^(cache|memory|faster than the link|unknown): .+");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(QRegularExpression(starts[i] + figures).match(phases[i].result).hasMatch())
            << phases[i].result.toStdString();
        // An ASSERT, because under[0] is read next; it has to be the device line, with a verdict
        // allowed only after it.
        ASSERT_GE(phases[i].under.size(), 1) << phases[i].result.toStdString();
        EXPECT_TRUE(deviceLine.match(phases[i].under[0]).hasMatch())
            << phases[i].under[0].toStdString();
        // Each operation's latency, in one line of the phase's own.
        EXPECT_TRUE(latencyLine.match(phases[i].latency).hasMatch())
            << phases[i].latency.toStdString();
        // How long a phase takes depends on the machine, so having no note is as valid as having
        // one. Whatever note there is must be the one about a short phase.
        EXPECT_LE(phases[i].notes.size(), 1);
        for (const QString& note : phases[i].notes)
            EXPECT_TRUE(shortNote.match(note).hasMatch()) << note.toStdString();
        // A verdict line only where the disk did not carry the figure, and at most one.
        EXPECT_LE(phases[i].under.size(), 2);
        if (phases[i].under.size() == 2) {
            EXPECT_TRUE(verdictLine.match(phases[i].under[1]).hasMatch())
                << phases[i].under[1].toStdString();
        }
    }
    EXPECT_FALSE(result.err.contains('\r'))
        << "no progress line when standard error is no terminal";
}

TEST_F(CliRunTest, JsonIsTheRunsRecordWithEveryFigureFromTheBytesMoved) {
    // With "-" as its target the record goes to standard output. The whole stream is then parsed
    // as one JSON value, so a stray line of text before or after it makes the parse throw and the
    // test fail.
    const CliResult result = RunCli(SmallRun({"--random", "read", "--json", "-"}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const nlohmann::json record = nlohmann::json::parse(result.out.toStdString());
    EXPECT_EQ(record.at("schema"), 3);
    EXPECT_EQ(record.at("kind"), "run");
    EXPECT_EQ(record.at("version"), VARNEL_VERSION);
    const QRegularExpression utc(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)");
    for (const char* time : {"startedAt", "endedAt"})
        EXPECT_TRUE(
            utc.match(QString::fromStdString(record.at(time).get<std::string>())).hasMatch())
            << record.at(time);
    // Comparing the strings is enough: the pattern above fixes the width and puts the largest unit
    // first, so alphabetical order is time order. Equal times pass, since a small run can end in
    // the second it began.
    EXPECT_LE(record.at("startedAt").get<std::string>(), record.at("endedAt").get<std::string>());
    // Compared as a whole object, so a setting that is added, dropped or renamed in the record
    // fails here as well as a changed value. Options SmallRun does not pass show their defaults.
    const nlohmann::json expectedSettings = {
        {"sizeMB", 10},      {"blockKB", 64},      {"cache", "enabled"}, {"flush", false},
        {"optimize", false}, {"random", "read"},   {"runs", 1},          {"depth", 1},
        {"threads", 1},      {"engine", "classic"}};
    EXPECT_EQ(record.at("settings"), expectedSettings);
    EXPECT_EQ(record.at("folder").at("path"), dir_.path().toStdString());
    EXPECT_FALSE(record.at("folder").at("fileSystemType").get<std::string>().empty());

    ASSERT_EQ(record.at("runs").size(), 1u);
    const nlohmann::json& phases = record.at("runs")[0].at("phases");
    ASSERT_EQ(phases.size(), 3u);
    const char* const names[] = {"write", "read", "random"};
    // In the order of names: 10 * 1048576 = 10485760 bytes for each sequential phase, and a tenth
    // of that for the random one.
    const std::uint64_t bytes[] = {10485760, 10485760, 1048576};
    for (std::size_t i = 0; i < 3; ++i) {
        const nlohmann::json& phase = phases[i];
        EXPECT_EQ(phase.at("phase"), names[i]);
        EXPECT_EQ(phase.at("outcome"), "done");
        EXPECT_EQ(phase.at("bytes"), bytes[i]);
        const auto ms = phase.at("elapsedMs").get<std::uint32_t>();
        EXPECT_GE(ms, 1u) << "a completed phase counts at least 1 ms";
        // The line and the rate come from the phase's time on the monotonic clock, which
        // agrees with its milliseconds.
        ASSERT_TRUE(phase.at("elapsedNs").is_number_unsigned()) << phase.dump();
        const auto ns = phase.at("elapsedNs").get<std::uint64_t>();
        // The margin leaves room for rounding either way and for the floor of 1 ms: a phase of 0.2
        // ms recorded as 1 ms is off by 0.8.
        EXPECT_NEAR(static_cast<double>(ns) / 1e6, ms, 1.5);
        EXPECT_EQ(phase.at("line"), ResultLineNs(bytes[i], ns));
        // The rate the line prints, as a plain decimal.
        const double rate = phase.at("mbPerSecond").get<double>();
        // Both sides are formatted to one decimal before comparing, so the digits the JSON number
        // carries beyond that do not matter.
        EXPECT_EQ(QString::number(rate, 'f', 1),
                  QString::asprintf("%.1f", static_cast<double>(RateMBPerSecondNs(bytes[i], ns))));
        // With a single run the median is that run's own rate, so the two numbers must be exactly
        // equal.
        EXPECT_EQ(record.at("median").at(names[i]).get<double>(), rate);
        // The curve ends at the phase's totals.
        const nlohmann::json& samples = phase.at("samples");
        // back() on an empty array is undefined, hence an ASSERT before the last sample is read.
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples.back().at("elapsedMs"), ms);
        EXPECT_EQ(samples.back().at("bytes"), bytes[i]);
        // The record carries a verdict for each phase, even where the printed lines may leave it
        // out.
        EXPECT_FALSE(phase.at("verdict").is_null()) << phase.dump();
        // The classic loop times each of its calls: one latency per block.
        const nlohmann::json& latency = phase.at("latency");
        // 65536 is the 64 KB block of SmallRun: 10485760 / 65536 = 160 calls for write and read,
        // 1048576 / 65536 = 16 for random.
        EXPECT_EQ(latency.at("count").get<std::uint64_t>(), bytes[i] / 65536) << latency.dump();
        EXPECT_LE(latency.at("p50Us").get<double>(), latency.at("maxUs").get<double>());
        EXPECT_GT(latency.at("maxUs").get<double>(), 0.0);
    }
}

TEST_F(CliRunTest, RealJsonMeetsTheDocumentedSchema) {
    const QString jsonPath = dir_.filePath("record.json");
    // Two runs, so that the schema is checked against a list of runs with more than one entry.
    const CliResult result = RunCli(SmallRun({"--runs", "2", "--json", jsonPath}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    ExpectMeetsTheRecordSchema(jsonPath);
    QFile::remove(jsonPath);
}

// Two real runs' records, one with another block size, set side by side.
TEST_F(CliRunTest, CompareReadsRealRecordsAndMarksTheSettingThatDiffers) {
    const QString first = dir_.filePath("first.json");
    const QString second = dir_.filePath("second.json");
    ASSERT_EQ(RunCli(SmallRun({"--quiet", "--json", first})).exitStatus, 0);
    // Spelled out instead of built with SmallRun, which already passes --block-kb 64; this way the
    // option is given once. The other measuring options stay equal to the first run's, leaving the
    // block size as the setting that differs.
    ASSERT_EQ(RunCli(QStringList{"--size-mb", "10", "--block-kb", "128", "--cache", "enabled",
                                 "--dir", dir_.path(), "--quiet", "--json", second})
                  .exitStatus,
              0);
    const CliResult result = RunCli({"compare", first, second});
    // The comparison has finished and its output is held in result, so both records can go before
    // the checks.
    QFile::remove(first);
    QFile::remove(second);
    EXPECT_EQ(result.exitStatus, 0) << result.err.toStdString();
    for (const char* phase : {"write", "read", "random"})
        EXPECT_TRUE(result.out.contains(phase)) << result.out.toStdString();
    // The dot does not match a line break by default, so the star and the word must stand on the
    // same line, star first.
    EXPECT_TRUE(QRegularExpression(R"(\*.*[Bb]lock)").match(result.out).hasMatch())
        << result.out.toStdString();
}

// The text block is the record's, as the window copies it: the same formatter for both faces.
TEST_F(CliRunTest, TextBlockIsTheRecordsAsTheWindowCopiesIt) {
    const QString jsonPath = dir_.filePath("record.json");
    const CliResult result = RunCli(SmallRun({"--text", "-", "--json", jsonPath}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    QFile file(jsonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::string error;
    // The record is read back from JSON and formatted here, so the equality below also shows that
    // the JSON keeps everything the text block needs.
    const std::optional<RunRecord> record =
        RecordFromJson(nlohmann::json::parse(file.readAll().toStdString()), &error);
    // QFile::remove closes the file before deleting it. It comes before the ASSERT so that the
    // record is gone whether or not it could be read.
    file.remove();
    ASSERT_TRUE(record.has_value()) << error;
    // Exact equality, line ends included: standard output may hold the text block and nothing
    // else.
    EXPECT_EQ(result.out.toStdString(), RecordText(*record));
}

TEST_F(CliRunTest, SamplesAsCsvEndEachPhaseAtItsTotals) {
    const QString jsonPath = dir_.filePath("record.json");
    // The samples and the record come from the same run, so the totals in one can be looked up in
    // the other.
    const CliResult result = RunCli(SmallRun({"--csv", "-", "--json", jsonPath}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    QFile file(jsonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json record = nlohmann::json::parse(file.readAll().toStdString());
    file.remove();
    const QStringList rows = result.OutLines();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0], "run,phase,ms,bytes,mbPerSecond");
    // Standard output carries the samples alone.
    for (const QString& row : rows.mid(1))
        EXPECT_TRUE(QRegularExpression(R"(^1,(write|read|random),\d+,\d+,(\d+\.\d)?$)")
                        .match(row)
                        .hasMatch())
            << row.toStdString();
    for (const nlohmann::json& phase : record.at("runs")[0].at("phases")) {
        // Builds the start of a row, such as "1,write,52,10485760,". The closing comma makes the
        // byte count match in full and not as the beginning of a longer number; the rate after it
        // is left open.
        const QString last = QString("1,%1,%2,%3,")
                                 .arg(QString::fromStdString(phase.at("phase")))
                                 .arg(phase.at("elapsedMs").get<std::uint32_t>())
                                 .arg(phase.at("bytes").get<std::uint64_t>());
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
            return row.startsWith(last);
        })) << last.toStdString();
    }
}

TEST_F(CliRunTest, FiveRunsPrintEachRunAndTheMedians) {
    const QString jsonPath = dir_.filePath("report.json");
    const CliResult result = RunCli(SmallRun({"--runs", "5", "--json", jsonPath}));
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const QStringList lines = result.OutLines();
    ASSERT_TRUE(lines.contains("Run 1 of 5")) << result.out.toStdString();
    ASSERT_TRUE(lines.contains("Run 5 of 5"));
    // indexOf gives -1 when the heading is absent, which the next check catches before the value
    // is used as an index.
    const qsizetype medianAt = lines.indexOf("Median of 5 runs");
    ASSERT_GE(medianAt, 0) << result.out.toStdString();
    // The heading and three median lines end the output. This also keeps the index in the loop
    // below in range, as it reaches medianAt + 3 at most.
    ASSERT_EQ(lines.size(), medianAt + 4) << result.out.toStdString();
    // Five runs of three phases. The list is cut before the heading so that the median lines,
    // which begin with the same labels, are not handed to the phase parser.
    EXPECT_EQ(PrintedPhases(lines.mid(0, medianAt)).size(), 15u);

    QFile file(jsonPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const nlohmann::json report = nlohmann::json::parse(file.readAll().toStdString());
    file.remove();
    ASSERT_EQ(report.at("runs").size(), 5u);
    // names and labels run in step with the phases array of the record; one index serves all
    // three.
    const char* const names[] = {"write", "read", "random"};
    const char* const labels[] = {"Sequential write: ", "Sequential read: ", "Random access: "};
    for (std::size_t phase = 0; phase < 3; ++phase) {
        std::vector<double> rates;
        for (const nlohmann::json& run : report.at("runs"))
            rates.push_back(run.at("phases")[phase].at("mbPerSecond").get<double>());
        std::sort(rates.begin(), rates.end());
        // Of five sorted rates the third is the median: 90, 100, 110, 120, 400 gives 110. An odd
        // count needs no averaging, so the median is one of the recorded numbers and exact
        // equality holds.
        EXPECT_EQ(report.at("median").at(names[phase]).get<double>(), rates[2]);
        EXPECT_EQ(lines[medianAt + 1 + static_cast<int>(phase)],
                  labels[phase] + QString::asprintf("%.1fMB per second", rates[2]));
    }
}

TEST_F(CliRunTest, QuietRunPrintsNothingAndStillMeasures) {
    const CliResult result = RunCli(SmallRun({"--quiet"}));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
}

// A folder that does not exist is answered before the run, named as missing; a folder the file
// cannot be created in is the run's failure (cli_first_hour_test.cpp, on a read-only mount).
TEST_F(CliRunTest, MissingFolderIsRefusedBeforeTheRunNamingIt) {
    // Tried with and without JSON on standard output: in both cases the message goes to standard
    // error and standard output stays empty, so a script never receives half a record.
    for (const QStringList& more : {QStringList{}, QStringList{"--json", "-"}}) {
        const CliResult result = RunCli(QStringList{"--size-mb", "10", "--cache", "enabled",
                                                    "--dir", dir_.filePath("missing")} +
                                        more);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        // The whole of standard error apart from surrounding white space, so no second message may
        // accompany this one.
        EXPECT_EQ(result.err.trimmed(),
                  "--dir: the folder " + dir_.filePath("missing") + " does not exist");
        EXPECT_FALSE(result.err.contains("Aborted")) << result.err.toStdString();
    }
    // The refused run must not have created the folder it was told to use.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("missing")));
}

// One command line that must be refused. To cover another, add an entry to the list below; the
// test body needs no change.
struct RefusalCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    QStringList arguments;
    // Text that standard error must contain, so that the user learns which option was at fault.
    const char* namedOption;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

// Inherits the temporary folder and the TearDown check, and adds the parameter.
class CliRefusal : public CliRunTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(CliRefusal, BadOptionIsRefusedWithStatusTwoBeforeAnyFileExists) {
    const RefusalCase& c = GetParam();
    // Leaves SmallRun out: its options would repeat the ones under test, and its cache mode would
    // hide the case that depends on none being given.
    const CliResult result = RunCli(QStringList{"--dir", dir_.path()} + c.arguments);
    EXPECT_EQ(result.exitStatus, 2) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(c.namedOption)) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    // Wider than the check in TearDown, which asks only for test files: here the folder may hold
    // no entry of another kind either.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << "nothing may be created";
}

// SizeBelowTen sits just under the 10 that the runs above use. FlushWithoutCache passes no
// --cache, so it relies on the default mode refusing --flush. OptimizeAsTempfile joins two options
// whose combination is refused. The closing lambda turns each case's name into its test name in
// place of an index.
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

// A plain TEST without the fixture, since neither option measures anything or needs a folder.
TEST(CliInfo, VersionAndHelpExitZero) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // Equality after trimming, so a script can rely on the output being the program's name, a
    // space and the version.
    EXPECT_EQ(version.out.trimmed(), QString("varnel-cli ") + VARNEL_VERSION);
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* option :
         {"--size-mb", "--block-kb", "--dir", "--cache", "--flush", "--optimize", "--random",
          "--runs", "--json", "--csv", "--text", "--quiet", "compare"})
        EXPECT_TRUE(help.out.contains(option)) << option;
}

} // namespace
