// A result line wider than its 201-pixel field: the field keeps its place and size, and its hint
// shows the whole line, followed by the verdict's sentence where there is one.
#include "app/result_field_fit.h"
#include "main_window_fixture.h"
#include "support/text_fit.h"

#include <ostream>

namespace {

struct FitCase {
    const char* name;
    const char* line;
    Verdict verdict;
    const char* verdictText;
    bool wide; // certainly wider than the field, in any font the field may get
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

const char* const kCacheSentence = "the page cache served part of the bytes";

const FitCase kFitCases[] = {
    {"ShortLineOnTheDisk", "10MB in 0.50s = 20.0MB per second", Verdict::Disk, "", false},
    {"ShortLineFromTheCache", "10MB in 0.50s = 20.0MB per second", Verdict::Cache, kCacheSentence,
     false},
    {"WideLineOnTheDisk", "2097151MB in 1234567.89s = 1234567.0MB per second", Verdict::Disk, "",
     true},
    {"WideLineFromTheCache", "2097151MB in 1234567.89s = 1234567.0MB per second", Verdict::Cache,
     kCacheSentence, true},
    // The line of the issue: five digits of MB and a cached rate of four. Whether it fits
    // depends on the font; the hint must agree with what the field draws.
    {"FourDigitRate", "4000MB in 0.53s = 7619.0MB per second", Verdict::Disk, "", false},
    {"FiveDigitSize", "31880MB in 143.20s = 222.6MB per second", Verdict::Disk, "", false},
};

class ResultLineFitTest : public MainWindowTest, public testing::WithParamInterface<FitCase> {};

TEST_P(ResultLineFitTest, TheHintShowsALineTheFieldCutsAndTheVerdictAfterIt) {
    const FitCase& c = GetParam();
    PhaseRecord record;
    record.phase = TimedPhase::Read;
    record.line = c.line;
    record.verdict = c.verdict;
    record.verdictText = c.verdictText;
    PhaseOutcome outcome;
    outcome.end = PhaseEnd::Done;
    const QRect before = W().cReads->geometry();

    W().ShowPhaseEnd(record, outcome);

    const QString line = QString::fromLatin1(c.line);
    EXPECT_EQ(W().cReads->Text(), line);
    EXPECT_EQ(W().cReads->geometry(), before) << "the layout stays";
    std::vector<std::string> clipped;
    text_fit::CheckLineEdit(clipped, *W().cReads, line);
    const bool cut = !clipped.empty();
    if (c.wide) {
        ASSERT_TRUE(cut) << "the case's line should not fit";
    }
    EXPECT_EQ(TextFitsField(*W().cReads, line), !cut);

    QStringList parts;
    if (cut) parts << line;
    if (c.verdict != Verdict::Disk) parts << QString::fromLatin1(c.verdictText);
    const QString expected = parts.join('\n');
    EXPECT_EQ(W().cReads->Hint(), expected);
    EXPECT_EQ(W().cReads->ShowHint(), !expected.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lines, ResultLineFitTest, testing::ValuesIn(kFitCases),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainWindowTest, AWideLineHintGivesWayToAShortLineAtTheNextEnd) {
    PhaseRecord record;
    record.phase = TimedPhase::Write;
    record.line = "2097151MB in 1234567.89s = 1234567.0MB per second";
    record.verdict = Verdict::Disk;
    W().ShowPhaseEnd(record, PhaseOutcome{});
    ASSERT_FALSE(W().cWrites->Hint().isEmpty());
    record.line = "10MB in 0.50s = 20.0MB per second";
    W().ShowPhaseEnd(record, PhaseOutcome{});
    EXPECT_TRUE(W().cWrites->Hint().isEmpty());
    EXPECT_FALSE(W().cWrites->ShowHint());
}

} // namespace
