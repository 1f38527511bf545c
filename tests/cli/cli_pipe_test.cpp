// A standard output or error whose reader goes away mid-run stops the run as SIGINT does: the
// test file is deleted, then the program ends by SIGPIPE, the status a pipe's reader expects.
#include "cli_process.h"

#include <QTemporaryDir>

#include <ostream>

namespace {

struct PipeCase {
    const char* name;
    const char* redirection; // which stream goes into the pipe; the other goes nowhere
};

void PrintTo(const PipeCase& c, std::ostream* os) {
    *os << c.name;
}

class CliClosedPipe : public testing::TestWithParam<PipeCase> {};

TEST_P(CliClosedPipe, DeletesTheTestFileAndEndsBySigpipe) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // The reader leaves as soon as the run's test file has blocks in it: mid-write, far from
    // the end of a 20000 MB file. The shell reports the writer's status as it ended.
    const QString script =
        QStringLiteral("\"$1\" --size-mb 20000 --cache enabled --dir \"$2\" %1 | "
                       "{ until [ -n \"$(find \"$2\" -name 'VRN*' -size +0 2>/dev/null)\" ]; do "
                       "sleep 0.05; done; }; "
                       "echo \"status ${PIPESTATUS[0]}\"; "
                       "ls -A \"$2\"")
            .arg(GetParam().redirection);
    QProcess shell;
    shell.start("bash", {"-c", script, "bash", CliProgram(), dir.path()});
    ASSERT_TRUE(shell.waitForFinished(120000)) << "the run did not stop when its reader left";
    const QStringList lines =
        QString::fromLocal8Bit(shell.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty())
        << QString::fromLocal8Bit(shell.readAllStandardError()).toStdString();
    EXPECT_EQ(lines.value(0), "status 141") << "SIGPIPE (13) re-raised: 128 + 13";
    EXPECT_EQ(lines.size(), 1) << "left in the folder: " << lines.mid(1).join(' ').toStdString();
    EXPECT_TRUE(TestFilesIn(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Streams, CliClosedPipe,
                         testing::Values(PipeCase{"StandardOutput", "2>/dev/null"},
                                         PipeCase{"StandardError", "2>&1 >/dev/null"}),
                         [](const testing::TestParamInfo<PipeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
