// Save results...: the dialog it opens, the files it writes (the JSON varnel-cli compare reads,
// the text block), and that the dialog leaves no settings of its own behind.
#include "app/results_file.h"
#include "app/speed_chart.h"
#include "engine/record_json.h"
#include "engine/record_text.h"
#include "main_window_fixture.h"
#include "support/file_dialog_answer.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <ctime>

namespace {

class SaveResultsTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // The user's folders, empty: nothing the dialog keeps may land in the real ones.
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/.config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home_.path() + "/.local/share").toLocal8Bit());
        qputenv("XDG_STATE_HOME", (home_.path() + "/.local/state").toLocal8Bit());
        ASSERT_TRUE(QDir().mkpath(home_.path() + "/Documents"));
        MainWindowTest::SetUp();
        SetSizes(2, 64);
        ClickRun();
        ASSERT_NE(W().LastRecord(), nullptr);
    }

    // Chooses Save results... and answers its dialog with the path.
    FileDialogAnswer* Save(const QString& path) {
        auto* answer = new FileDialogAnswer("dlgSaveResults", path);
        answer->setParent(window_.get());
        W().findChild<QAction*>("aSaveResults")->trigger();
        return answer;
    }

    QStringList FilesUnderHome() const {
        QStringList files;
        QDirIterator it(home_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home_{"/var/tmp/varnel-home-XXXXXX"};
};

TEST_F(SaveResultsTest, OffersTheDiskAndDateInTheDocumentsFolder) {
    FileDialogAnswer* answer = Save({});
    ASSERT_TRUE(answer->seen);
    EXPECT_EQ(answer->offeredFolder,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(answer->offeredName, DefaultResultsFileName(*W().LastRecord()));
    EXPECT_TRUE(QRegularExpression("^varnel-[A-Za-z0-9._-]+-\\d{4}-\\d\\d-\\d\\d-\\d{4}\\.json$")
                    .match(answer->offeredName)
                    .hasMatch())
        << answer->offeredName.toStdString();
    EXPECT_EQ(answer->filters.size(), 2);
    // Cancelled: nothing written, not even the dialog's own settings.
    EXPECT_TRUE(FilesUnderHome().isEmpty()) << FilesUnderHome().join(", ").toStdString();
}

TEST_F(SaveResultsTest, JsonIsTheRecordThatVarnelCliCompareReads) {
    const QString path = home_.path() + "/saved.json";
    ASSERT_TRUE(Save(path)->seen);
    const QByteArray json = Read(path);
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(json.toStdString(), RecordToJson(*W().LastRecord()).dump(2) + "\n");

    QProcess cli;
    cli.start(VARNEL_CLI_PROGRAM, {"compare", path, path});
    ASSERT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QString table = QString::fromLocal8Bit(cli.readAllStandardOutput());
    EXPECT_TRUE(table.contains("saved.json")) << table.toStdString();
    // Only the file the user chose: the dialog left nothing of its own.
    EXPECT_EQ(FilesUnderHome(), QStringList{path});
}

TEST_F(SaveResultsTest, TextFileIsTheCopiedBlock) {
    const QString path = home_.path() + "/saved.txt";
    ASSERT_TRUE(Save(path)->seen);
    EXPECT_EQ(Read(path).toStdString(), RecordText(*W().LastRecord()));
}

TEST(ResultsFile, DefaultNameHoldsTheDiskAndTheLocalStartTime) {
    qputenv("TZ", "UTC");
    tzset();
    struct Case {
        std::string device;
        std::string disk;
        std::string fileSystem;
        const char* name;
    };
    const std::vector<Case> cases{
        {"vda", "vda", "ext4", "varnel-vda-2026-12-17-1405.json"},
        {"sda2", "sda", "ext4", "varnel-sda-2026-12-17-1405.json"},
        {"", "", "tmpfs", "varnel-tmpfs-2026-12-17-1405.json"},
        {"nbd/0", "", "", "varnel-nbd_0-2026-12-17-1405.json"},
    };
    for (const Case& c : cases) {
        RunRecord record;
        record.startedAt = "2026-12-17T14:05:09Z";
        record.storage.device = c.device;
        record.storage.fileSystemType = c.fileSystem;
        if (!c.disk.empty()) record.storage.disks.push_back({});
        if (!c.disk.empty()) record.storage.disks.back().name = c.disk;
        EXPECT_EQ(DefaultResultsFileName(record).toStdString(), c.name);
    }
}

TEST(ResultsFile, DefaultNameTakesTheTimeInTheLocalZoneNotUtc) {
    // Five and a half hours east of UTC (a POSIX zone, no zone files needed): the evening's run
    // is named by the next morning's local date and time.
    const QByteArray zoneBefore = qgetenv("TZ");
    qputenv("TZ", "VRN-5:30");
    tzset();
    RunRecord record;
    record.startedAt = "2026-12-17T20:05:09Z";
    record.storage.device = "vda";
    const std::string name = DefaultResultsFileName(record).toStdString();
    const std::string label = RecordLabel(record).toStdString();
    if (zoneBefore.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zoneBefore);
    tzset();
    EXPECT_EQ(name, "varnel-vda-2026-12-18-0135.json");
    EXPECT_EQ(label, "vda 2026-12-18 01:35");
}

TEST(ResultsFile, AFailedSaveSaysWhy) {
    RunRecord record;
    QString error;
    EXPECT_FALSE(SaveResultsFile(record, "/nonexistent-folder/varnel.json", &error));
    EXPECT_FALSE(error.isEmpty());
}

// The dialogs of the results and of the chart start in the folder used last in this session,
// which nothing keeps on disk.
TEST_F(SaveResultsTest, DialogsStartInTheFolderUsedLastInThisSession) {
    const QString first = home_.path() + "/first";
    const QString second = home_.path() + "/second";
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    FileDialogAnswer* saved = Save(first + "/run.json");
    ASSERT_TRUE(saved->seen);
    ASSERT_TRUE(QFileInfo::exists(first + "/run.json"));

    FileDialogAnswer* again = Save({});
    ASSERT_TRUE(again->seen);
    EXPECT_EQ(again->offeredFolder, first);

    // The chart's dialogs start there too, and a picture saved elsewhere moves it.
    W().findChild<QAction*>("aSpeedChart")->trigger();
    auto* chart = W().findChild<TfmSpeedChart*>("fmSpeedChart");
    ASSERT_NE(chart, nullptr);
    auto* add = new FileDialogAnswer("dlgAddRun", {});
    add->setParent(window_.get());
    chart->findChild<QPushButton*>("cAddRun")->click();
    ASSERT_TRUE(add->seen);
    EXPECT_EQ(add->offeredFolder, first);
    auto* picture = new FileDialogAnswer("dlgSavePicture", second + "/speed.png");
    picture->setParent(window_.get());
    chart->findChild<QPushButton*>("cSavePicture")->click();
    ASSERT_TRUE(picture->seen);
    EXPECT_EQ(picture->offeredFolder, first);
    EXPECT_TRUE(QFileInfo::exists(second + "/speed.png"));

    FileDialogAnswer* last = Save({});
    ASSERT_TRUE(last->seen);
    EXPECT_EQ(last->offeredFolder, second);
    // Nothing but the files saved: no settings file remembers the folders.
    QStringList files = FilesUnderHome();
    files.sort();
    EXPECT_EQ(files, QStringList({first + "/run.json", second + "/speed.png"}));
}

} // namespace
