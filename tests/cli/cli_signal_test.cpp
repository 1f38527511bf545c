// A termination signal mid-run: the run stops after its current block, the test file is deleted
// and the exit status tells which signal it was.
#include "cli_process.h"
#include "engine/result_lines.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <nlohmann/json.hpp>

#include <ostream>

namespace {

struct SignalCase {
    const char* name;
    int signalNumber;
    int exitStatus;
};

// Cases print as their names, so that test names stay the same from build to build.
void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(CliSignal, SignalMidRunDeletesTheFileAndExitsWithItsStatus) {
    const SignalCase& c = GetParam();
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    QTemporaryDir reports;
    ASSERT_TRUE(dir.isValid() && reports.isValid());
    const QString jsonPath = reports.filePath("report.json");
    QProcess process;
    // Large enough to be mid-write when the signal comes; it never gets near its end.
    process.start(CliProgram(), {"--size-mb", "20000", "--cache", "enabled", "--dir", dir.path(),
                                 "--json", jsonPath});
    ASSERT_TRUE(process.waitForStarted());
    // Mid-run: the test file exists and has blocks in it.
    const bool writing = QTest::qWaitFor(
        [&] {
            const QStringList files = TestFilesIn(dir.path());
            return !files.isEmpty() && QFileInfo(dir.filePath(files[0])).size() > 0;
        },
        30000);
    ASSERT_TRUE(writing) << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signalNumber), 0);
    ASSERT_TRUE(process.waitForFinished(30000));

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "it ends itself, not by the signal";
    EXPECT_EQ(process.exitCode(), c.exitStatus);
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty()) << "the test file is deleted";
    // The stopped phase's line, then what it measured before the stop: the record's figures.
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "Sequential write: Aborted...");
    QFile json(jsonPath);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const nlohmann::json write =
        nlohmann::json::parse(json.readAll().toStdString()).at("runs").at(0).at("phases").at(0);
    ASSERT_EQ(write.at("outcome"), "aborted") << write.dump();
    ASSERT_GT(write.at("bytes").get<std::uint64_t>(), 0u);
    EXPECT_EQ(lines.last().toStdString(),
              "Measured thus far: " + ResultLineNs(write.at("bytes").get<std::uint64_t>(),
                                                   write.at("elapsedNs").get<std::uint64_t>()));
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignal,
                         testing::Values(SignalCase{"Hangup", SIGHUP, 129},
                                         SignalCase{"Interrupt", SIGINT, 130},
                                         SignalCase{"Terminate", SIGTERM, 143}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
