// The random phase on a file of the test's own: which blocks it touches, and how.
#include "engine/generator.h"
#include "main_window_fixture.h"
#include "support/open_files.h"

#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <set>

namespace {

constexpr std::int32_t kBlockSizeBytes = 4096;

class RandomPhaseTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Cached access, so that any block size works on any file system.
        W().cCacheEnabled->SetChecked(true);
        W().cOptCache->SetChecked(false);
        path_ = scratch_.filePath("VRNrandom.tmp");
    }
    void TearDown() override {
        QFile::remove(path_);
        MainWindowTest::TearDown();
    }

    // A file of blockCount blocks, block i filled with the byte 'a' + i % 26.
    QByteArray MakeFile(int blockCount) {
        QByteArray contents;
        for (int i = 0; i < blockCount; ++i)
            contents.append(QByteArray(kBlockSizeBytes, static_cast<char>('a' + i % 26)));
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return contents;
    }
    QByteArray Contents() {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Runs the phase on the file MakeFile wrote, within one second of the clock, so that the test
    // knows its seed.
    PhaseOutcome RunPhase(int blockCount, std::time_t& seedTime) {
        for (;;) {
            const std::time_t before = std::time(nullptr);
            Running = true;
            const PhaseOutcome result =
                W().RandomTest(path_.toLocal8Bit().constData(), buffer_.data(), kBlockSizeBytes,
                               blockCount * kBlockSizeBytes / 1024);
            Running = false;
            seedTime = before;
            if (std::time(nullptr) == before) return result;
            MakeFile(blockCount); // straddled a second: the seed is unknown, run again
        }
    }
    // The blocks operation i addresses, as the phase draws them after seeding with the time.
    static std::vector<std::uint32_t> Positions(std::time_t seedTime, std::int32_t operations) {
        SeedGenerator(static_cast<std::uint32_t>(seedTime));
        std::vector<std::uint32_t> blocks;
        for (std::int32_t i = 0; i < operations; ++i)
            blocks.push_back(DrawRandom() % static_cast<std::uint32_t>(operations));
        return blocks;
    }
    static QByteArray WriteData(std::time_t seedTime) {
        QByteArray data(kBlockSizeBytes + 1, 'x');
        SeedGenerator(static_cast<std::uint32_t>(seedTime));
        for (char& byte : data)
            byte = static_cast<char>(DrawRandom() & 0xFF);
        // Only the low 8 bits of bits 16.. of each state: the same as FillRandomBuffer's bytes.
        return data.left(kBlockSizeBytes);
    }

    QString path_;
    std::vector<char> buffer_ = std::vector<char>(kBlockSizeBytes + 1);
};

QByteArray Block(const QByteArray& contents, std::uint32_t index) {
    return contents.mid(static_cast<qsizetype>(index) * kBlockSizeBytes, kBlockSizeBytes);
}

} // namespace

TEST_F(RandomPhaseTest, FileOfFewerThanTwentyBlocksGetsOneWriteAtPositionZero) {
    std::time_t seedTime = 0;
    const QByteArray before = MakeFile(19);
    const PhaseOutcome result = RunPhase(19, seedTime);
    const QByteArray after = Contents();

    EXPECT_TRUE(result.Done());
    EXPECT_EQ(W().cGauge->Progress(), 0);
    EXPECT_NE(Block(after, 0), Block(before, 0)) << "the one operation writes block 0";
    EXPECT_EQ(Block(after, 0), WriteData(seedTime));
    EXPECT_EQ(after.mid(kBlockSizeBytes), before.mid(kBlockSizeBytes));
}

TEST_F(RandomPhaseTest, ReadWriteModeWritesExactlyTheDrawnBlocksOfTheFirstTenth) {
    constexpr int kBlocks = 210; // 21 operations: 11 writes and 10 reads
    const QByteArray before = MakeFile(kBlocks);
    std::time_t seedTime = 0;
    RunPhase(kBlocks, seedTime);
    const QByteArray after = Contents();

    const std::vector<std::uint32_t> positions = Positions(seedTime, 21);
    std::set<std::uint32_t> written;
    for (std::size_t i = 0; i < positions.size(); i += 2)
        written.insert(positions[i]);
    EXPECT_TRUE(written.count(positions.back())) << "with N odd the last operation writes";
    const QByteArray writeData = WriteData(seedTime);
    for (std::uint32_t block = 0; block < kBlocks; ++block) {
        if (written.count(block))
            EXPECT_EQ(Block(after, block), writeData) << "block " << block;
        else
            EXPECT_EQ(Block(after, block), Block(before, block)) << "block " << block;
    }
    EXPECT_EQ(after.size(), before.size()) << "the phase never extends the file";
}

TEST_F(RandomPhaseTest, ReadOnlyModeOpensForReadingAndChangesNothing) {
    W().cRandomReadWrite->SetDown(false);
    const QByteArray before = MakeFile(400);
    std::optional<OpenFileState> opened;
    WhenDuringRun([] { return true; }, [&] { opened = OpenStateOf(path_); });
    std::time_t seedTime = 0;
    EXPECT_TRUE(RunPhase(400, seedTime).Done());

    EXPECT_EQ(Contents(), before);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->flags & O_ACCMODE, O_RDONLY);
}

TEST_F(RandomPhaseTest, ReadWriteModeOpensForReadingAndWriting) {
    MakeFile(400);
    std::optional<OpenFileState> opened;
    WhenDuringRun([] { return true; }, [&] { opened = OpenStateOf(path_); });
    std::time_t seedTime = 0;
    RunPhase(400, seedTime);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->flags & O_ACCMODE, O_RDWR);
}

TEST_F(RandomPhaseTest, AbortAfterTheEleventhOperationLeavesTheInterimHint) {
    // 199 operations: below 200 the gauge moves and events run after every one, so the abort is
    // seen right after operation 11 (an interval of 2 would first show 12).
    MakeFile(1990);
    WhenDuringRun([this] { return W().cGauge->Progress() >= 11; }, [] { Running = false; });
    Running = true;
    const PhaseOutcome result = W().RandomTest(path_.toLocal8Bit().constData(), buffer_.data(),
                                               kBlockSizeBytes, 1990 * kBlockSizeBytes / 1024);
    EXPECT_EQ(result.end, PhaseEnd::Aborted);
    EXPECT_EQ(W().cGauge->Progress(), 11);
    EXPECT_TRUE(W().cRandom->ShowHint());
    EXPECT_TRUE(W().cRandom->Hint().startsWith("Measured thus far: 44KB in "))
        << W().cRandom->Hint().toStdString();
}

TEST_F(RandomPhaseTest, MissingFileIsReportedAndGivesNoResult) {
    Running = true;
    const PhaseOutcome result =
        W().RandomTest(path_.toLocal8Bit().constData(), buffer_.data(), kBlockSizeBytes, 400);
    Running = false;
    EXPECT_EQ(result.end, PhaseEnd::OpenFailed);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "File not opened...");
    EXPECT_EQ(boxes_.Boxes()[0].title, "Varnel");
}

TEST_F(RandomPhaseTest, FileCutShortIsAReadErrorNotAMeasurement) {
    W().cRandomReadWrite->SetDown(false);
    MakeFile(5); // the phase is told of 400 blocks and reads past the end
    Running = true;
    const PhaseOutcome result = W().RandomTest(path_.toLocal8Bit().constData(), buffer_.data(),
                                               kBlockSizeBytes, 400 * kBlockSizeBytes / 1024);
    Running = false;
    // 40 operations over 40 blocks: some land past the five that exist (all 40 within them
    // would take odds of 8^-40).
    EXPECT_EQ(result.end, PhaseEnd::TransferFailed);
    EXPECT_EQ(W().cMsg->Lines().last(), "Read error...");
    EXPECT_EQ(Contents().size(), 5 * kBlockSizeBytes);
}
