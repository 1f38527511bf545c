// Test files that killed runs left behind: varnel-cli names them in a note before its run and
// deletes them with --remove-leftovers; a live run's file, other users' files and symbolic links
// are never touched. The killed runs are real varnel-cli processes, killed with SIGKILL.
#include "cli_process.h"
#include "platform/private_mount.h"
#include "support/killed_run.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A quick run after the kill: what matters is what it says and does before it.
const QStringList kQuickRun{"--size-mb", "10",      "--block-kb", "1024",
                            "--cache",   "enabled", "--quiet"};

// Lists hidden and system entries too, the latter including broken symbolic links, so a comparison
// sees whatever is in the folder and not just names that start with VRN.
QStringList Entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot);
}

// A run that goes on for the length of a test: its write phase alone lasts many seconds.
constexpr int kLiveRunMB = 4096;

class CliKilledRun : public testing::TestWithParam<KilledPhase> {};

TEST_P(CliKilledRun, LeavesItsFileWhichTheNextRunNamesAndRemovesOnRequest) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    std::optional<QString> leftover;
    {
        // The block ends the CliRun object before the next run starts; the path is declared
        // outside it because the later checks need it.
        CliRun run(CliProgram(), dir.path());
        leftover = run.KillIn(GetParam());
        ASSERT_TRUE(leftover) << run.Errors().toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(*leftover)) << "SIGKILL leaves the file";
    const QStringList runArguments = kQuickRun + QStringList{"--dir", dir.path()};

    const CliResult noted = RunCli(runArguments);
    EXPECT_EQ(noted.exitStatus, 0) << noted.err.toStdString();
    EXPECT_TRUE(noted.err.contains("1 test file (")) << noted.err.toStdString();
    // The newline on each side makes the path stand alone on its line, indented by two spaces.
    EXPECT_TRUE(noted.err.contains("\n  " + *leftover + "\n")) << noted.err.toStdString();
    EXPECT_TRUE(noted.err.contains("--remove-leftovers deletes it.")) << noted.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(*leftover)) << "without the option nothing is deleted";

    const CliResult removed = RunCli(runArguments + QStringList{"--remove-leftovers"});
    EXPECT_EQ(removed.exitStatus, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.err.contains("deleted " + *leftover)) << removed.err.toStdString();
    // An empty folder shows two things: the leftover is gone, and this run deleted its own test
    // file as well.
    EXPECT_TRUE(Entries(dir.path()).isEmpty()) << Entries(dir.path()).join(' ').toStdString();

    const CliResult clean = RunCli(runArguments);
    EXPECT_FALSE(clean.err.contains("did not delete")) << clean.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Phases, CliKilledRun,
                         testing::Values(KilledPhase::Write, KilledPhase::Read,
                                         KilledPhase::Random),
                         [](const testing::TestParamInfo<KilledPhase>& info) {
                             return std::string(KilledPhaseName(info.param));
                         });

// Puts four entries side by side in one folder: a killed run's file, a symbolic link, a file of
// another user and a live run's file. One run with --remove-leftovers may delete the first and
// must leave the other three.
TEST(CliLeftovers, LiveRunsFileOtherUsersFilesAndLinksAreNeverTouched) {
    QTemporaryDir dir("/var/tmp/varnel-cli-XXXXXX");
    QTemporaryDir elsewhere("/var/tmp/varnel-cli-target-XXXXXX");
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    std::optional<QString> leftover;
    {
        CliRun killed(CliProgram(), dir.path());
        leftover = killed.KillIn(KilledPhase::Read);
        ASSERT_TRUE(leftover) << killed.Errors().toStdString();
    }
    // The target lies in a second folder, so a deletion that followed the link would show there
    // and not in the listing of the first.
    const QString target = elsewhere.filePath("target");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, dir.filePath("VRNlink00.tmp")));
    const QString foreign = dir.filePath("VRNother0.tmp");
    QFile(foreign).open(QIODevice::WriteOnly);
    // Giving a file to another user needs privilege: under uid 0 the file goes to uid 1, while an
    // ordinary user's chown fails and ends the test here.
    ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), geteuid() + 1, getegid()), 0);

    // Started after the killed run is over and kept in scope to the end of the test, so its file
    // is in use while the removing run looks through the folder.
    CliRun live(CliProgram(), dir.path(), kLiveRunMB);
    ASSERT_TRUE(live.WaitUntilWriting()) << live.Errors().toStdString();
    const std::optional<QString> liveFile = PhaseFileOf(live.Pid(), O_WRONLY);
    ASSERT_TRUE(liveFile) << "the live run ended too soon";

    const CliResult removed =
        RunCli(kQuickRun + QStringList{"--dir", dir.path(), "--remove-leftovers"});
    EXPECT_EQ(removed.exitStatus, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.err.contains("deleted " + *leftover)) << removed.err.toStdString();
    // One occurrence means one file reported as deleted; the wording "did not delete" would not
    // add to the count.
    EXPECT_EQ(removed.err.count("deleted"), 1) << removed.err.toStdString();
    EXPECT_TRUE(live.Running()) << "the live run goes on";
    QStringList expected{QFileInfo(*liveFile).fileName(), "VRNlink00.tmp", "VRNother0.tmp"};
    QStringList left = Entries(dir.path());
    // The live file's name is known only at run time, so both lists are sorted to compare contents
    // and not order.
    expected.sort();
    left.sort();
    EXPECT_EQ(left, expected);
    // The listing above shows that the link is still there; this shows that the file it points to
    // is too.
    EXPECT_TRUE(QFileInfo::exists(target));
}

class CliLeftoverOnReadOnlyFolder : public PrivateMountTest {};

TEST_F(CliLeftoverOnReadOnlyFolder, FileThatCannotGoIsNamedWithTheSystemsReason) {
    const std::string point = MountTmpfs("disk", 0, "size=1m");
    ASSERT_FALSE(point.empty());
    // Written by hand, since a 1 MB file system could not hold the 10 MB file of a real run.
    const std::string leftover = point + "/VRNabc123.tmp";
    // The unnamed stream closes at the end of this statement; a file still open for writing would
    // make the read-only remount fail as busy.
    std::ofstream(leftover) << "left behind";
    ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
    // With MS_REMOUNT the existing mount changes its flags and keeps its contents, so the file
    // stays visible but deleting it now fails with EROFS.
    ASSERT_EQ(mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    const CliResult result = RunCli(
        kQuickRun + QStringList{"--dir", QString::fromStdString(point), "--remove-leftovers"});
    EXPECT_TRUE(
        result.err.contains(QString("cannot delete %1: %2")
                                .arg(QString::fromStdString(leftover), std::strerror(EROFS))))
        << result.err.toStdString();
    EXPECT_TRUE(std::ifstream(leftover).good());
}

} // namespace
