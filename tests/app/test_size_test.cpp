// The size fields: defaults, spin buttons, the two clickable labels and the check before a run.
#include "main_window_fixture.h"
#include "support/case_names.h"

#include "settings/test_size.h"
#include <ostream>

#include <QToolButton>

namespace {

// Checks the two size fields through each way of changing them: spin buttons, clickable labels,
// cache modes and TestMBsWarning. Where a result depends on free memory, SetFreeMB replaces the
// real figure and must run before the click or mode change that reads it. The block label keeps
// its own state in BlockSizeCycle, apart from the text of cChunkSize, and several tests set it
// first to have a known start. Error and warning boxes are collected in boxes_ and examined
// afterwards.
void SetFreeMB(DWORDLONG freeMB) {
    // The product needs 64 bits: 120000 MB, used below, is 125829120000 bytes.
    SetAvailablePhysicalMemoryForTesting(freeMB * 1048576u);
}

enum class Spin { SizeUp, SizeDown, BlockUp, BlockDown };

struct SpinCase {
    Spin spin;
    const char* before;
    const char* after;
};

inline std::ostream& operator<<(std::ostream& out, const SpinCase& c) {
    // Indexed by the value of Spin, so the names must stay in the order of the enum.
    const char* names[] = {"size up", "size down", "block up", "block down"};
    return out << names[static_cast<int>(c.spin)] << " [" << c.before << "]";
}

} // namespace

class SpinTest : public MainWindowTest, public testing::WithParamInterface<SpinCase> {};

TEST_P(SpinTest, HalvesOrDoublesAndWrapsAround) {
    const SpinCase& c = GetParam();
    const bool size = c.spin == Spin::SizeUp || c.spin == Spin::SizeDown;
    TMaskEdit* field = size ? W().cTestMbs : W().cChunkSize;
    TCSpinButton* spin = size ? W().cSpinFileSize : W().cSpinBlockSize;
    const bool up = c.spin == Spin::SizeUp || c.spin == Spin::BlockUp;
    field->SetText(c.before);
    // The focus is put on a known field first, so that a spin button taking it would be noticed.
    W().cChunkSize->setFocus();
    QTest::mouseClick(up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(field->Text(), c.after);
    EXPECT_EQ(QApplication::focusWidget(), W().cChunkSize) << "the focus stays where it was";
}

// Halving or doubling past a limit jumps to the other end. Block sizes run from 1 to 65536: 50000
// doubled is 100000, so it becomes 1. File sizes wrap below 10 and above five digits: 19 halves to
// 9 and becomes 99990, while 50000 doubles to 100000 and becomes 10. The limit is applied to the
// result and not to the starting value, so 120000 may still halve to 60000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinTest,
    testing::Values(SpinCase{Spin::BlockDown, "64", "32"}, SpinCase{Spin::BlockDown, "1", "65536"},
                    SpinCase{Spin::BlockDown, "", "65536"}, SpinCase{Spin::BlockUp, "65536", "1"},
                    SpinCase{Spin::BlockUp, "50000", "1"}, SpinCase{Spin::BlockUp, "3", "6"},
                    SpinCase{Spin::BlockUp, "", "2"}, SpinCase{Spin::SizeDown, "20", "10"},
                    SpinCase{Spin::SizeDown, "19", "99990"}, SpinCase{Spin::SizeDown, "0", "99990"},
                    SpinCase{Spin::SizeDown, "", "512"}, SpinCase{Spin::SizeUp, "49999", "99998"},
                    SpinCase{Spin::SizeUp, "50000", "10"}, SpinCase{Spin::SizeUp, "", "2048"},
                    SpinCase{Spin::SizeUp, "120000", "10"},
                    SpinCase{Spin::SizeDown, "120000", "60000"}),
    PrintedCaseName());

TEST_F(MainWindowTest, BlockSpinDoesNotTouchTheLabelCycle) {
    // Different from what the spin button writes to the field, so an accidental update would show.
    BlockSizeCycle = 64;
    QTest::mouseClick(W().cSpinBlockSize->UpButton(), Qt::LeftButton);
    EXPECT_EQ(BlockSizeCycle, 64);
}

struct ToggleCase {
    DWORDLONG freeMB;
    const char* before;
    const char* after;
};

inline std::ostream& operator<<(std::ostream& out, const ToggleCase& c) {
    return out << c.freeMB << "MB free, size " << c.before;
}

class SizeLabelTest : public MainWindowTest, public testing::WithParamInterface<ToggleCase> {};

TEST_P(SizeLabelTest, TogglesBetweenFreeMemoryAndThreeTimesItClamped) {
    SetFreeMB(GetParam().freeMB);
    W().cTestMbs->SetText(GetParam().before);
    // The focus starts on the other field, so finding it on cTestMbs shows that the label moved
    // it.
    W().cChunkSize->setFocus();
    QTest::mouseClick(W().lTestFileSize, Qt::LeftButton);
    EXPECT_EQ(W().cTestMbs->Text(), GetParam().after);
    EXPECT_EQ(QApplication::focusWidget(), W().cTestMbs);
}

// With 2000 MB free the switch lies 4 MB above that: 2004 still goes up to 6000, while 2005 goes
// back to 2000. Results are held between 10 and 99999: three times 40000 is 120000 and becomes
// 99999, and with 2 MB free both 2 and 6 are too small and become 10.
INSTANTIATE_TEST_SUITE_P(Cases, SizeLabelTest,
                         testing::Values(ToggleCase{2000, "2004", "6000"},
                                         ToggleCase{2000, "2005", "2000"},
                                         ToggleCase{2000, "6000", "2000"},
                                         ToggleCase{40000, "100", "99999"},
                                         ToggleCase{2, "5", "10"}),
                         PrintedCaseName());

TEST_F(MainWindowTest, SizeLabelOnAnEmptyFieldReportsTheConversionErrorAndChangesNothing) {
    W().cTestMbs->SetText("");
    W().cChunkSize->setFocus();
    QTest::mouseClick(W().lTestFileSize, Qt::LeftButton);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    // The box ends the message with a full stop, which the exception itself, checked in the last
    // test, does not have.
    EXPECT_EQ(boxes_.Boxes()[0].text, "'' is not a valid integer value.");
    EXPECT_EQ(W().cTestMbs->Text(), "");
    // The focus returns through the event loop after the box closes, so it is waited for and not
    // read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == W().cChunkSize; }))
        << "the focus is not moved, and comes back once the box is closed";
}

TEST_F(MainWindowTest, BlockLabelCyclesPowersOfTwoFromItsOwnLastValue) {
    BlockSizeCycle = 64;
    // Starts one doubling after 64 and runs past the top, where 8192 is followed by 1.
    const QStringList expected{"128", "256", "512", "1024", "2048", "4096", "8192", "1", "2"};
    for (const QString& value : expected) {
        QTest::mouseClick(W().lChunksize, Qt::LeftButton);
        EXPECT_EQ(W().cChunkSize->Text(), value);
    }
    EXPECT_EQ(QApplication::focusWidget(), W().cChunkSize);
    W().cChunkSize->SetText("4"); // typed by the user, or written by a cache-mode change
    // The cycle stands at 2 and the field at 4; had the click doubled the field, the result would
    // be 8.
    QTest::mouseClick(W().lChunksize, Qt::LeftButton);
    EXPECT_EQ(W().cChunkSize->Text(), "4") << "2 doubled: the cycle goes on from itself";
}

TEST_F(MainWindowTest, LabelClicksDuringARunLeaveTheLockedFieldsAlone) {
    SetSizes(10, 64);
    BlockSizeCycle = 64;
    WhenDuringRun(GaugeOver(W().cWrites), [&] {
        QTest::mouseClick(W().lTestFileSize, Qt::LeftButton);
        QTest::mouseClick(W().lChunksize, Qt::LeftButton);
    });
    ClickRun();
    EXPECT_TRUE(boxes_.Boxes().empty()) << "no error box";
    EXPECT_EQ(W().cTestMbs->Text(), "10");
    EXPECT_EQ(W().cChunkSize->Text(), "64");
    // The hidden value must stand still too, or the first label click after the run would give 256
    // instead of 128.
    EXPECT_EQ(BlockSizeCycle, 64);
}

TEST_F(MainWindowTest, DefaultSizesFollowTheCacheModeAndMayHaveSixDigits) {
    SetFreeMB(120000);
    W().cCacheEnabled->SetChecked(true);
    // Three times the free memory. Unlike the size label, which stops at 99999, the default is not
    // cut to five digits.
    EXPECT_EQ(W().cTestMbs->Text(), "360000");
    W().cCacheDisabled->SetChecked(true);
    EXPECT_EQ(W().cTestMbs->Text(), "120000");
    EXPECT_EQ(W().cChunkSize->Text(), "64");
}

struct WarningCase {
    // The object name of a radio button, used to look it up in the window, so it must match
    // exactly.
    const char* mode;
    const char* size;
    const char* sizeAfter;
    bool warned;
};

inline std::ostream& operator<<(std::ostream& out, const WarningCase& c) {
    return out << c.mode << " size " << c.size;
}

class SizeWarningTest : public MainWindowTest, public testing::WithParamInterface<WarningCase> {};

// Free memory is not set here: the cases and the text below count on 2000 MB being in force
// already.
TEST_P(SizeWarningTest, RaisesToTenAndWarnsWhenACachedFileFitsInMemory) {
    const WarningCase& c = GetParam();
    W().findChild<TRadioButton*>(c.mode)->SetChecked(true);
    W().cTestMbs->SetText(c.size);
    W().TestMBsWarning();
    EXPECT_EQ(W().cTestMbs->Text(), c.sizeAfter);
    // Stops the test when the count is wrong, so that Boxes()[0] below is read only if there is a
    // box.
    ASSERT_EQ(boxes_.Boxes().size(), c.warned ? 1u : 0u);
    if (c.warned) {
        const ModalBoxWatcher::Box& box = boxes_.Boxes()[0];
        EXPECT_EQ(box.title, "Varnel v2.10");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.text,
                  "Warning: the test file size is less than the available memory (2000MB).\n"
                  "This will result in faulty read results because the file will be fully "
                  "cached in memory.\n"
                  "You are then in fact measuring the read speed of the memory instead of the "
                  "disk.\n"
                  "For correct cached file measurements the file size should at least be 3x the "
                  "available memory (=6000MB).");
    }
}

// The size is raised to 10 in each mode, but only the two cached modes warn. The limit is again 4
// MB above the free memory: 2003 warns and 2004 does not. A size of 5 in a cached mode is first
// raised to 10 and still warned about.
INSTANTIATE_TEST_SUITE_P(Cases, SizeWarningTest,
                         testing::Values(WarningCase{"cCacheDisabled", "5", "10", false},
                                         WarningCase{"cCacheDisabled", "100", "100", false},
                                         WarningCase{"cCacheEnabled", "5", "10", true},
                                         WarningCase{"cCacheAsTemp", "5", "10", true},
                                         WarningCase{"cCacheEnabled", "2003", "2003", true},
                                         WarningCase{"cCacheEnabled", "2004", "2004", false},
                                         WarningCase{"cCacheAsTemp", "6000", "6000", false}),
                         PrintedCaseName());

TEST_F(MainWindowTest, SizeWarningRaisesTheConversionErrorOfAnEmptyField) {
    W().cTestMbs->SetText("");
    try {
        // Called directly and not through a click, so the exception reaches the test instead of
        // ending in a message box.
        W().TestMBsWarning();
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "'' is not a valid integer value");
    }
}
