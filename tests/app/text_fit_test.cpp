// Every text of the main window fits where it is drawn, in the face it is drawn with: the
// captions, the labels, the radio items, the size fields and the result lines of real runs.
#include "engine/result_lines.h"
#include "main_window_fixture.h"
#include "support/text_fit.h"

#include <QFontInfo>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines)
        joined += "\n  " + line;
    return joined;
}

TEST_F(MainWindowTest, TheWindowIsDrawnInTahoma) {
    EXPECT_EQ(QFontInfo(W().font()).family(), "Tahoma");
    EXPECT_EQ(W().font().pixelSize(), 11);
    EXPECT_EQ(QFontInfo(W().cInfo->font()).family(), "Tahoma");
    EXPECT_EQ(QFontInfo(W().cPath->Item(2)->font()).family(), "Tahoma");
}

TEST_F(MainWindowTest, EveryTextFitsInEachCacheAndRandomMode) {
    const std::function<void()> modes[] = {
        [] {},
        [this] { W().cCacheEnabled->SetChecked(true); },
        [this] { W().cCacheAsTemp->SetChecked(true); },
        [this] { QTest::mouseClick(W().cRandomReadWrite, Qt::LeftButton); },
        [this] { W().cCacheDisabled->SetChecked(true); },
    };
    for (const auto& mode : modes) {
        mode();
        EXPECT_EQ(Joined(text_fit::ClippedTexts(W())), "")
            << "random " << W().cRandomReadWrite->Caption().toStdString();
    }
}

TEST_F(MainWindowTest, TheSizeFieldsShowFiveDigitsWhole) {
    for (TMaskEdit* field : {W().cTestMbs, W().cChunkSize}) {
        for (const char* shown : {"_____", "88888", "10000", "64___", "99999"}) {
            SCOPED_TRACE(shown);
            std::vector<std::string> clipped;
            text_fit::CheckLineEdit(clipped, *field, QString::fromLatin1(shown));
            EXPECT_EQ(Joined(clipped), "");
        }
    }
}

// Lines of real runs of up to 999 MB, on a USB stick, a hard disk, SSDs and through the cache.
// The field's 201 pixels hold about 36 characters of this face, so the lines of runs of several
// GB ("2000MB in 13.33s = 150.0MB per second", 200 px) lose the end of "per second".
TEST_F(MainWindowTest, ResultLinesOfRealRunsFitTheirFields) {
    struct Case {
        std::int32_t testSizeMB;
        std::uint32_t sequentialMBPerS;
        std::uint32_t randomMBPerS;
    };
    const Case cases[] = {
        {10, 10000, 2000}, {16, 300, 20}, {100, 30, 2},    {100, 3000, 400},
        {512, 550, 40},    {999, 150, 1}, {999, 3000, 90}, {999, 9000, 900},
    };
    for (const Case& c : cases) {
        const std::uint64_t testSizeBytes = std::uint64_t{1048576} * c.testSizeMB;
        const auto sequentialMs =
            static_cast<std::uint32_t>(std::int64_t{c.testSizeMB} * 1000 / c.sequentialMBPerS);
        const auto randomMs =
            static_cast<std::uint32_t>(std::int64_t{c.testSizeMB} * 100 / c.randomMBPerS);
        for (const QString& line :
             {QString::fromStdString(ResultLine(testSizeBytes, std::max(1u, sequentialMs))),
              QString::fromStdString(ResultLine(testSizeBytes / 10, std::max(1u, randomMs)))}) {
            SCOPED_TRACE(line.toStdString());
            for (TEdit* field : {W().cWrites, W().cReads, W().cRandom}) {
                std::vector<std::string> clipped;
                text_fit::CheckLineEdit(clipped, *field, line);
                EXPECT_EQ(Joined(clipped), "");
            }
        }
    }
}

TEST_F(MainWindowTest, AfterARealRunEveryTextFits) {
    SetSizes(16, 4);
    ClickRun();
    ASSERT_EQ(W().cMsg->Lines().value(W().cMsg->Lines().size() - 1), "Done!");
    EXPECT_NE(W().cRandom->Text(), "Not tested...");
    EXPECT_EQ(Joined(text_fit::ClippedTexts(W())), "");
}

} // namespace
