// Test files that killed runs left behind: the next start of the window finds them in its test
// folder and offers, in one box, to delete them. Real processes are killed with SIGKILL in each
// phase; files a live run holds, other users' files and symbolic links are never offered.
#include "app/run_state.h"
#include "app/ufmMain.h"
#include "platform/leftover_files.h"
#include "platform/private_mount.h"
#include "platform/system_api.h"
#include "support/killed_run.h"
#include "support/modal_box_watcher.h"
#include "support/show_active.h"
#include "toolkit/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kChildDirectory = "VARNEL_LEFTOVER_CHILD_DIR";
constexpr const char* kChildSizeMB = "VARNEL_LEFTOVER_CHILD_MB";
// Direct I/O in 4 KB blocks: each phase, the random one too, takes many system calls.
constexpr int kKilledRunMB = 48;
// A run that goes on for the length of a test: its write phase alone lasts many seconds.
constexpr int kLiveRunMB = 4096;

// Run only as the child of the tests below: the program's own start, a long run started with a
// click once the window is active. It ends when it is killed. A box at its own start (the
// folder may hold a leftover already) is answered No, so the child touches nothing but its run.
TEST(LeftoverChild, DISABLED_RunUntilKilled) {
    const QString directory = qEnvironmentVariable(kChildDirectory);
    ASSERT_FALSE(directory.isEmpty());
    qputenv("TMPDIR", directory.toLocal8Bit());
    ModalBoxWatcher watcher;
    watcher.SetAnswer(QMessageBox::No);
    Application->SetTitle("Varnel");
    Application->CreateForm(fmMain);
    fmMain->cTestMbs->SetText(qEnvironmentVariable(kChildSizeMB));
    fmMain->cChunkSize->SetText("4");
    auto* starter = new QTimer(fmMain);
    QObject::connect(starter, &QTimer::timeout, starter, [starter] {
        if (!fmMain->isActiveWindow() || QApplication::activeModalWidget()) return;
        starter->stop();
        QTest::mouseClick(fmMain->cOk, Qt::LeftButton);
    });
    starter->start(10);
    Application->Run();
}

// The window's run in a process of its own.
class WindowRun {
public:
    WindowRun(const QString& directory, int sizeMB) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildDirectory, directory + "/");
        environment.insert(kChildSizeMB, QString::number(sizeMB));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child_.setProcessEnvironment(environment);
        child_.setProcessChannelMode(QProcess::ForwardedChannels);
        child_.start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests",
                      "--gtest_filter=LeftoverChild.DISABLED_RunUntilKilled"});
        child_.waitForStarted();
    }
    ~WindowRun() { Kill(); }
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    bool Running() const { return child_.state() == QProcess::Running; }
    // Waits until the phase holds the file, kills the process at once and returns the file.
    std::optional<QString> KillIn(KilledPhase phase) {
        const std::optional<QString> file = WaitFor(AccessModeOf(phase));
        if (file) Kill();
        return file;
    }
    std::optional<QString> WaitFor(int accessMode) {
        QElapsedTimer waited;
        waited.start();
        while (Running() && waited.elapsed() < 60000) {
            if (auto file = PhaseFileOf(child_.processId(), accessMode)) return file;
            QThread::usleep(200); // /proc is polled: a phase gives no other sign outside
        }
        return std::nullopt;
    }
    void Kill() {
        if (child_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(child_.processId()), SIGKILL);
        child_.waitForFinished();
    }

private:
    QProcess child_;
};

class LeftoverStartTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        qputenv("TMPDIR", Folder().toLocal8Bit());
        SetAvailablePhysicalMemoryForTesting(std::uint64_t{2000} * 1048576u);
        Application->SetTitle("Varnel");
    }
    void TearDown() override {
        window_.reset();
        Running = false;
        SetAvailablePhysicalMemoryForTesting(std::nullopt);
    }

    QString Folder() const { return scratch_.path() + "/"; }
    // Every entry of Varnel's names, whatever its kind.
    QStringList Entries() const {
        return QDir(scratch_.path())
            .entryList({"VRN*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
    }

    // Starts the window as the program does, answering its boxes; returns the boxes it showed.
    std::vector<ModalBoxWatcher::Box>
    StartWindow(QMessageBox::StandardButton answer,
                std::function<void(QMessageBox&)> beforeAnswer = nullptr) {
        ModalBoxWatcher watcher;
        watcher.SetAnswer(answer);
        if (beforeAnswer) watcher.SetBeforeAnswer(std::move(beforeAnswer));
        window_.reset();
        window_ = std::make_unique<TfmMain>(nullptr);
        EXPECT_TRUE(ShowActive(*window_));
        // The offer follows the first activation, which puts the focus in the size field; a
        // zero timer started after that runs after the offer, and after its box has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->focusWidget() == window_->cTestMbs; }));
        bool offerDone = false;
        QTimer::singleShot(0, [&] { offerDone = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return offerDone; }));
        EXPECT_EQ(window_->cMsg->Lines(), QStringList{"Testpath: " + Folder()})
            << "the start-up is otherwise what it always is";
        EXPECT_EQ(window_->focusWidget(), window_->cTestMbs);
        return watcher.Boxes();
    }

    static QString SizeText(qint64 bytes) {
        constexpr qint64 kMB = 1048576;
        if (bytes < kMB) return QString("%1 KB").arg((bytes + 1023) / 1024);
        return QString("%1 MB").arg((bytes + kMB - 1) / kMB);
    }

    QTemporaryDir scratch_{"/var/tmp/varnel-leftover-XXXXXX"};
    std::unique_ptr<TfmMain> window_;
};

class KilledWindowRun : public LeftoverStartTest,
                        public testing::WithParamInterface<KilledPhase> {};

TEST_P(KilledWindowRun, LeavesItsFileAndTheNextStartOffersIt) {
    std::optional<QString> leftover;
    {
        WindowRun run(scratch_.path(), kKilledRunMB);
        leftover = run.KillIn(GetParam());
    }
    ASSERT_TRUE(leftover) << "the phase was never seen";
    ASSERT_TRUE(QFileInfo::exists(*leftover)) << "SIGKILL leaves the file";
    const qint64 sizeBytes = QFileInfo(*leftover).size();
    if (GetParam() != KilledPhase::Write) {
        EXPECT_GT(sizeBytes, 0);
    }

    // No: the file stays, and is offered again at the next start.
    for (int start = 0; start < 2; ++start) {
        const auto boxes = StartWindow(QMessageBox::No);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Varnel");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
        EXPECT_EQ(boxes[0].ownerName, "fmMain");
        EXPECT_EQ(boxes[0].text, QString("1 test file (%1) that an earlier run did not delete is "
                                         "in %2.\nDelete it?")
                                     .arg(SizeText(sizeBytes), Folder()));
        EXPECT_TRUE(QFileInfo::exists(*leftover));
    }
    // Yes: it is gone, and the start after that has nothing to offer.
    EXPECT_EQ(StartWindow(QMessageBox::Yes).size(), 1u);
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(", ").toStdString();
    EXPECT_TRUE(StartWindow(QMessageBox::Yes).empty());
}

INSTANTIATE_TEST_SUITE_P(Phases, KilledWindowRun,
                         testing::Values(KilledPhase::Write, KilledPhase::Read,
                                         KilledPhase::Random),
                         [](const testing::TestParamInfo<KilledPhase>& info) {
                             return std::string(KilledPhaseName(info.param));
                         });

TEST_F(LeftoverStartTest, LiveRunsFileIsNotOfferedWhileThatRunGoesOn) {
    std::optional<QString> leftover;
    {
        WindowRun killed(scratch_.path(), kKilledRunMB);
        leftover = killed.KillIn(KilledPhase::Read);
    }
    ASSERT_TRUE(leftover);
    WindowRun live(scratch_.path(), kLiveRunMB);
    const std::optional<QString> liveFile = live.WaitFor(O_WRONLY);
    ASSERT_TRUE(liveFile) << "the live run never wrote";

    const auto boxes = StartWindow(QMessageBox::Yes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("1 test file (")) << boxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(*leftover));
    EXPECT_TRUE(live.Running()) << "the live run goes on";
    EXPECT_EQ(Entries(), QStringList{QFileInfo(*liveFile).fileName()});
    live.Kill();
}

TEST_F(LeftoverStartTest, FileARunTakesOverBeforeTheDeletionStaysAndIsNoFailure) {
    const QString leftover = scratch_.filePath("VRNabc123.tmp");
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // A starting run marks the file as its own while the offer is open: after the scan found
    // it, before the deletion.
    std::optional<LiveFileMark> takenOver;
    const auto boxes = StartWindow(QMessageBox::Yes, [&](QMessageBox&) {
        if (!takenOver) takenOver.emplace(MarkFileLive(leftover.toLocal8Bit().constData()));
    });
    ASSERT_TRUE(takenOver.has_value() && takenOver->Held());
    ASSERT_EQ(boxes.size(), 1u) << "the run's file is no failure to delete: "
                                << boxes.back().text.toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith("1 test file (")) << boxes[0].text.toStdString();
    EXPECT_TRUE(QFileInfo::exists(leftover)) << "the run's file stays";
}

TEST_F(LeftoverStartTest, OtherUsersFilesAndSymbolicLinksAreNeverOffered) {
    QTemporaryDir elsewhere("/var/tmp/varnel-leftover-target-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath("VRNtarget.tmp");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, scratch_.filePath("VRNlink00.tmp")));
    const QString foreign = scratch_.filePath("VRNother0.tmp");
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), geteuid() + 1, getegid()), 0);

    EXPECT_TRUE(StartWindow(QMessageBox::Yes).empty());
    EXPECT_EQ(Entries(), (QStringList{"VRNlink00.tmp", "VRNother0.tmp"}));
    EXPECT_TRUE(QFileInfo::exists(target));
}

class LeftoverOnReadOnlyFolder : public PrivateMountTest {};

TEST_F(LeftoverOnReadOnlyFolder, FileThatCannotGoIsNamedWithTheSystemsReason) {
    const std::string point = MountTmpfs("disk", 0, "size=1m");
    ASSERT_FALSE(point.empty());
    const std::string leftover = point + "/VRNabc123.tmp";
    std::ofstream(leftover) << "left behind";
    ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
    ASSERT_EQ(mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    qputenv("TMPDIR", QByteArray::fromStdString(point + "/"));

    ModalBoxWatcher watcher;
    watcher.SetAnswer(QMessageBox::Yes);
    TfmMain window(nullptr);
    ASSERT_TRUE(ShowActive(window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.Boxes().size() >= 2; }));
    const ModalBoxWatcher::Box& failure = watcher.Boxes()[1];
    EXPECT_EQ(failure.icon, QMessageBox::Critical);
    EXPECT_EQ(failure.text, "Could not delete 1 test file:");
    EXPECT_EQ(failure.informativeText,
              QString::fromStdString(leftover) + ": " + SystemErrorText(EROFS));
    EXPECT_TRUE(std::ifstream(leftover).good());
}

} // namespace
