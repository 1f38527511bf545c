// Sizes at the edges of what a run handles.
#include "main_window_fixture.h"

#include <QFile>
#include <QProcess>

TEST_F(MainWindowTest, BlockAsLargeAsTheFileWritesOneBlockAndChangesNothing) {
    SetSizes(10, 10240);
    ClickRun();
    EXPECT_EQ(W().cTestMbs->Text(), "10");
    EXPECT_TRUE(W().cMsg->Lines().contains("Sequential write of 1 blocks of 10240KB..."));
    EXPECT_TRUE(W().cWrites->Text().startsWith("10MB in ")) << W().cWrites->Text().toStdString();
    ExpectIdle();
}

TEST_F(MainWindowTest, BlocksPastTwoGigabytesLandWhereTheyBelong) {
    SetSizes(2100, 1024);
    qint64 sizeBytes = 0;
    QByteArray first;
    QByteArray beyond;
    WhenDuringRun(GaugeOver(W().cReads), [&] {
        // Every block is a copy of the one data buffer: the block at 2 GiB + 40 MiB must equal
        // the first, and the file must be exactly the blocks written.
        QFile file(QDir(scratch_.path()).filePath(TestFiles().value(0)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sizeBytes = file.size();
        first = file.read(1048576);
        ASSERT_TRUE(file.seek(qint64(2048 + 40) * 1048576));
        beyond = file.read(1048576);
    });
    ClickRun();

    EXPECT_EQ(sizeBytes, qint64(2100) * 1048576);
    EXPECT_EQ(first.size(), 1048576);
    EXPECT_EQ(beyond, first);
    EXPECT_TRUE(W().cWrites->Text().startsWith("2100MB in ")) << W().cWrites->Text().toStdString();
    EXPECT_TRUE(W().cRandom->Text().startsWith("210MB in ")) << W().cRandom->Text().toStdString();
    ExpectIdle();
}

// Run only as a child of the test below: one complete run in the directory it is given.
TEST(ConcurrentChild, DISABLED_CompleteRun) {
    const QString directory = qEnvironmentVariable("VARNEL_CONCURRENT_CHILD_DIR");
    ASSERT_FALSE(directory.isEmpty());
    qputenv("TMPDIR", directory.toLocal8Bit());
    TfmMain window(nullptr);
    ASSERT_TRUE(ShowActive(window));
    window.cTestMbs->SetText("256");
    window.cChunkSize->SetText("64");
    // Ready, then wait for the word to go, so that both processes run at the same time.
    QFile(directory + QString("ready-%1").arg(QCoreApplication::applicationPid()))
        .open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(directory + "go"); }, 60000));
    QTest::mouseClick(window.cOk, Qt::LeftButton);
    EXPECT_EQ(window.cMsg->Lines().last(), "Done!") << window.cMsg->Lines().join("|").toStdString();
}

TEST(ConcurrentRunsTest, TwoProcessesInOneDirectoryEachUseTheirOwnFile) {
    QTemporaryDir directory("/var/tmp/varnel-two-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VARNEL_CONCURRENT_CHILD_DIR", directory.path() + "/");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(environment);
        child->start(QCoreApplication::applicationFilePath(),
                     {"--gtest_also_run_disabled_tests",
                      "--gtest_filter=ConcurrentChild.DISABLED_CompleteRun"});
        ASSERT_TRUE(child->waitForStarted());
        children.push_back(std::move(child));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QDir(directory.path()).entryList({"ready-*"}, QDir::Files).size() == 2; },
        60000));
    QFile(directory.filePath("go")).open(QIODevice::WriteOnly);
    // Both runs have their files at once at some point, under different names.
    int mostFilesAtOnce = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int files = QDir(directory.path()).entryList({"VRN*"}, QDir::Files).size();
            mostFilesAtOnce = std::max(mostFilesAtOnce, files);
            return children[0]->state() == QProcess::NotRunning &&
                   children[1]->state() == QProcess::NotRunning;
        },
        120000));
    for (auto& child : children) {
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(mostFilesAtOnce, 2);
    EXPECT_TRUE(QDir(directory.path()).entryList({"VRN*"}, QDir::Files).isEmpty());
}
