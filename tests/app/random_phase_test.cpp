// The random phase in runs the test drives as the window does: which blocks it touches, and how.
// The runs read the test's calendar, one second later at each reading, so that the test knows
// every seed they draw from.
#include "engine/generator.h"
#include "engine/phase_clock.h"
#include "main_window_fixture.h"
#include "support/open_files.h"

#include <QFile>
#include <fcntl.h>
#include <set>

namespace {

constexpr std::uint32_t kFirstSecond = 1765000000;
std::uint32_t calendarReadings = 0;

// A run reads it for the data buffer first; then the random phase reads it for its writes' own
// data (read/write mode only), then for the positions.
std::uint32_t SteppingCalendar() {
    return kFirstSecond + calendarReadings++;
}

constexpr std::uint32_t kBufferSeed = kFirstSecond;
constexpr std::uint32_t kWriteDataSeed = kFirstSecond + 1;
constexpr std::uint32_t PositionSeed(bool readWrite) {
    return readWrite ? kFirstSecond + 2 : kFirstSecond + 1;
}

// The smallest test file: the phase's operations are a tenth of its blocks.
constexpr int kTestSizeMB = 10;

class RandomPhaseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        calendarReadings = 0;
        W().SetClock({SystemClock().tickMs, &SteppingCalendar});
        // Cached access, so that any block size works on any file system (the run warns first
        // that the file is smaller than the memory).
        W().cCacheEnabled->SetChecked(true);
        W().cOptCache->SetChecked(false);
    }

    // A run in blocks of blockSizeKB; after it, after_ holds the test file as the random phase
    // left it (the run deletes it then).
    void Run(int blockSizeKB) {
        blockSizeBytes_ = blockSizeKB * 1024;
        SetSizes(kTestSizeMB, blockSizeKB);
        WhenDuringRun(
            // The random phase's end: its result line, or "Aborted...".
            [this] {
                const QString text = W().cRandom->Text();
                return W().cRandom->isVisible() && (text.contains("MB in") || text == "Aborted...");
            },
            [this] {
                progressAtEnd_ = W().cGauge->Progress();
                after_ = FileContents(TestFilePath());
            });
        ClickRun();
    }
    int BlockCount() const { return kTestSizeMB * 1048576 / blockSizeBytes_; }
    // True once the random phase moves its blocks and the gauge has reached the progress. The
    // gauge lies over the field from the pump before the phase opens the file, still showing the
    // read phase's end (its maximum the read's last block).
    std::function<bool()> RandomPhaseAt(int progress = 0) {
        return [this, progress] {
            return GaugeOver(W().cRandom, progress)() && W().cGauge->MaxValue() != BlockCount() - 1;
        };
    }

    // The one test file of the run in progress; empty when there is none.
    QString TestFilePath() const {
        const QStringList files = TestFiles();
        return files.size() == 1 ? TestDirectory() + files.first() : QString();
    }
    static QByteArray FileContents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray Block(std::uint32_t index) const {
        return after_.mid(static_cast<qsizetype>(index) * blockSizeBytes_, blockSizeBytes_);
    }
    // A block as the generator fills it after seeding with the second.
    QByteArray Data(std::uint32_t seedSecond) const {
        std::vector<char> data(static_cast<std::size_t>(blockSizeBytes_) + 1);
        FillRandomBufferSeeded(data.data(), static_cast<std::uint32_t>(blockSizeBytes_),
                               seedSecond);
        return QByteArray(data.data(), blockSizeBytes_);
    }
    // The blocks the operations address, in order.
    static std::vector<std::uint32_t> Positions(bool readWrite, std::int32_t operations) {
        SeedGenerator(PositionSeed(readWrite));
        std::vector<std::uint32_t> blocks;
        for (std::int32_t i = 0; i < operations; ++i)
            blocks.push_back(DrawRandom() % static_cast<std::uint32_t>(operations));
        return blocks;
    }

    int blockSizeBytes_ = 0;
    int progressAtEnd_ = -1;
    QByteArray after_;
};

} // namespace

TEST_F(RandomPhaseTest, FileOfFewerThanTwentyBlocksGetsOneWriteAtPositionZero) {
    Run(1024); // 10 blocks
    ASSERT_EQ(W().cMsg->Lines().last(), "Done!") << W().cMsg->Lines().join("|").toStdString();
    EXPECT_TRUE(W().cMsg->Lines().contains("Random read/write of 1 blocks of 1024KB"));
    EXPECT_EQ(progressAtEnd_, 0);
    ASSERT_EQ(after_.size(), 10 * blockSizeBytes_);
    EXPECT_EQ(Block(0), Data(kWriteDataSeed)) << "the one operation writes block 0";
    for (std::uint32_t block = 1; block < 10; ++block)
        EXPECT_EQ(Block(block), Data(kBufferSeed)) << "block " << block;
}

TEST_F(RandomPhaseTest, ReadWriteModeWritesExactlyTheDrawnBlocksOfTheFirstTenth) {
    Run(48); // 213 blocks: 21 operations, 11 writes and 10 reads
    ASSERT_EQ(W().cMsg->Lines().last(), "Done!") << W().cMsg->Lines().join("|").toStdString();
    ASSERT_EQ(BlockCount(), 213);
    const std::vector<std::uint32_t> positions = Positions(true, 21);
    std::set<std::uint32_t> written;
    for (std::size_t i = 0; i < positions.size(); i += 2)
        written.insert(positions[i]);
    EXPECT_TRUE(written.count(positions.back())) << "with N odd the last operation writes";
    ASSERT_EQ(after_.size(), 213 * blockSizeBytes_) << "the phase never extends the file";
    for (std::uint32_t block = 0; block < 213; ++block)
        EXPECT_EQ(Block(block), written.count(block) ? Data(kWriteDataSeed) : Data(kBufferSeed))
            << "block " << block;
}

TEST_F(RandomPhaseTest, ReadOnlyModeOpensForReadingAndChangesNothing) {
    QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton);
    ASSERT_FALSE(W().cRandomReadWrite->Down());
    std::optional<OpenFileState> opened;
    WhenDuringRun(RandomPhaseAt(), [&] { opened = OpenStateOf(TestFilePath()); });
    Run(4);
    ASSERT_EQ(W().cMsg->Lines().last(), "Done!") << W().cMsg->Lines().join("|").toStdString();
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->flags & O_ACCMODE, O_RDONLY);
    ASSERT_EQ(after_.size(), BlockCount() * blockSizeBytes_);
    for (int block = 0; block < BlockCount(); ++block)
        ASSERT_EQ(Block(block), Data(kBufferSeed)) << "block " << block;
}

TEST_F(RandomPhaseTest, ReadWriteModeOpensForReadingAndWriting) {
    std::optional<OpenFileState> opened;
    WhenDuringRun(RandomPhaseAt(), [&] { opened = OpenStateOf(TestFilePath()); });
    Run(4);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->flags & O_ACCMODE, O_RDWR);
}

TEST_F(RandomPhaseTest, AbortAfterTheEleventhOperationLeavesTheInterimHint) {
    // 1706 blocks of 6 KB, 170 operations: below 200 the gauge moves and events run after every
    // one, so the abort is seen right after operation 11 (an interval of 2 would first show 12).
    WhenDuringRun(RandomPhaseAt(11), [] { Running = false; });
    Run(6);
    EXPECT_EQ(W().cMsg->Lines().last(), "Aborted...");
    EXPECT_EQ(W().cGauge->Progress(), 11);
    EXPECT_EQ(W().cRandom->Text(), "Aborted...");
    EXPECT_TRUE(W().cRandom->ShowHint());
    EXPECT_TRUE(W().cRandom->Hint().startsWith("Measured thus far: 66KB in "))
        << W().cRandom->Hint().toStdString();
}

TEST_F(RandomPhaseTest, MissingFileIsReportedAndGivesNoResult) {
    // Gone between the read phase and the random phase's open.
    WhenDuringRun(GaugeOver(W().cRandom), [this] { QFile::remove(TestFilePath()); });
    Run(64);
    // The warning that the cached file is smaller than the memory, then the phase's own box.
    ASSERT_EQ(boxes_.Boxes().size(), 2u);
    EXPECT_TRUE(boxes_.Boxes()[0].text.startsWith("Warning: the test file size is less than"));
    EXPECT_EQ(boxes_.Boxes()[1].text, "File not opened...");
    EXPECT_EQ(boxes_.Boxes()[1].title, "Varnel");
    EXPECT_FALSE(W().cRandom->Text().contains("MB in")) << W().cRandom->Text().toStdString();
}

TEST_F(RandomPhaseTest, FileCutShortIsAReadErrorNotAMeasurement) {
    QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton);
    // Cut to 5 blocks before the random phase opens it: 256 operations over the first 256
    // blocks, and some land past the five that exist (all within them would take odds of
    // 51^-256).
    WhenDuringRun(GaugeOver(W().cRandom),
                  [this] { QFile::resize(TestFilePath(), 5 * blockSizeBytes_); });
    Run(4);
    EXPECT_TRUE(W().cMsg->Lines().contains("Read error..."))
        << W().cMsg->Lines().join("|").toStdString();
    EXPECT_FALSE(W().cRandom->Text().contains("MB in")) << W().cRandom->Text().toStdString();
    EXPECT_EQ(after_.size(), 5 * blockSizeBytes_);
}
