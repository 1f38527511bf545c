// What a user finds when the program has started.
#include "main_window_fixture.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Checks the main window as the fixture opens it, before anything has been run. A table of
// controls serves twice: its names must match the window's named widgets exactly, and then each
// entry's parent, place and text are compared. The other tests cover starting values, focus,
// process priority, hints, closing while idle and the message list. They reach the window through
// W() and count on it being untouched, down to the single message it starts with.
struct ControlCase {
    const char* name;
    const char* parent;
    // Left, top, width and height, counted from the parent's corner, so a control in a group box
    // has small numbers wherever the box stands.
    QRect geometry;
    const char* text; // the Caption or Text property; nullptr where the control has none
};

} // namespace

// Adding, renaming or moving a control means changing the table here as well, and the count of 28
// with it.
TEST_F(MainWindowTest, WindowHasItsCaptionFixedSizeAndTwentyEightControls) {
    EXPECT_EQ(W().objectName(), "fmMain");
    EXPECT_EQ(W().Caption(), "Varnel v2.10");
    EXPECT_EQ(W().size(), QSize(312, 358));
    EXPECT_EQ(W().minimumSize(), W().maximumSize()) << "the frame is not resizable";
    EXPECT_FALSE(W().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(W().windowFlags() & Qt::WindowMaximizeButtonHint);
    // The global pointer must be set to this very window, not to a second one.
    EXPECT_EQ(fmMain, &W());

    // Parents matter for the geometry too: cFlushCache at 24, 48 is measured within cCacheGroup,
    // not within the window.
    const ControlCase controls[] = {
        {"lTestFileSize", "fmMain", {17, 20, 72, 13}, "Size of testfile:"},
        {"Label3", "fmMain", {156, 20, 14, 13}, "MB"},
        {"lChunksize", "fmMain", {40, 44, 49, 13}, "Block size:"},
        {"Label7", "fmMain", {156, 44, 12, 13}, "KB"},
        {"cInfo", "fmMain", {0, 0, 25, 17}, "info"},
        {"cRandomReadWrite", "fmMain", {96, 64, 57, 21}, "read/write"},
        {"Label1", "fmMain", {24, 68, 65, 13}, "Random test:"},
        {"cCacheGroup", "fmMain", {8, 96, 297, 105}, "Windows file cache"},
        {"cCacheDisabled", "cCacheGroup", {8, 16, 233, 17}, "Disabled (default)"},
        {"cCacheEnabled", "cCacheGroup", {8, 32, 233, 17}, "Enabled"},
        {"cFlushCache",
         "cCacheGroup",
         {24, 48, 265, 17},
         "Flush cached writes to disk (but keep cache)"},
        {"cOptCache",
         "cCacheGroup",
         {24, 64, 265, 17},
         "Optimize for sequential and random read/write"},
        {"cCacheAsTemp", "cCacheGroup", {8, 80, 233, 17}, "Cache as tempfile"},
        {"cOk", "fmMain", {8, 208, 57, 57}, "&Run"},
        {"cTestMbs", "fmMain", {96, 16, 37, 21}, "2000"},
        {"cChunkSize", "fmMain", {97, 40, 37, 21}, "64"},
        {"cTestResultBox", "fmMain", {8, 272, 297, 81}, "Test results"},
        {"Label2", "cTestResultBox", {8, 18, 81, 13}, "Sequential write:"},
        {"Label4", "cTestResultBox", {10, 38, 79, 13}, "Sequential read:"},
        {"Label6", "cTestResultBox", {11, 59, 78, 13}, "Random access:"},
        {"cGauge", "cTestResultBox", {68, 8, 129, 17}, nullptr},
        {"cWrites", "cTestResultBox", {92, 16, 201, 16}, "Not tested..."},
        {"cReads", "cTestResultBox", {92, 36, 201, 16}, "Not tested..."},
        {"cRandom", "cTestResultBox", {92, 57, 201, 16}, "Not tested..."},
        {"cPath", "fmMain", {184, 8, 121, 81}, "Path of testfile"},
        {"cMsg", "fmMain", {68, 208, 237, 57}, nullptr},
        {"cSpinFileSize", "fmMain", {136, 16, 15, 21}, nullptr},
        {"cSpinBlockSize", "fmMain", {136, 40, 15, 21}, nullptr},
    };
    // The window's own controls are its named widgets; Qt's inner parts of a control carry no
    // name or one of Qt's own.
    QStringList windowControls;
    // findChildren goes down through all levels, so controls inside the group boxes are found
    // along with the window's direct children.
    for (const QWidget* child : W().findChildren<QWidget*>())
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("qt_"))
            windowControls << child->objectName();
    EXPECT_EQ(windowControls.size(), 28) << windowControls.join(", ").toStdString();
    QStringList listed;
    for (const ControlCase& expected : controls)
        listed << expected.name;
    // Both lists are sorted because the window gives its children in an order of its own, which is
    // not what is being checked. Joined into one text, a difference shows the names in the
    // message.
    windowControls.sort();
    listed.sort();
    EXPECT_EQ(windowControls.join(' ').toStdString(), listed.join(' ').toStdString())
        << "the window has exactly the controls listed here";

    for (const ControlCase& expected : controls) {
        SCOPED_TRACE(expected.name);
        // Searches all levels by name, so the parent has to be checked separately below.
        auto* control = W().findChild<QWidget*>(expected.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget()->objectName(), expected.parent);
        if (auto* label = qobject_cast<TLabel*>(control)) {
            // A label sizes itself to its caption from the edge its alignment keeps.
            const QRect& stored = expected.geometry;
            // The width of a label depends on the font, so only the fixed edge is compared.
            // QRect::right() is left + width - 1: a label stored at 17 with a width of 72 ends at
            // 88 and must still end there when its text comes out wider.
            EXPECT_EQ(label->y(), stored.y());
            if (label->alignment() & Qt::AlignRight)
                EXPECT_EQ(label->geometry().right(), stored.right());
            else
                EXPECT_EQ(label->x(), stored.x());
            // The stored width and height are not used for labels; the size must be what the text
            // asks for.
            EXPECT_EQ(label->size(), label->sizeHint());
        } else {
            EXPECT_EQ(control->geometry(), expected.geometry);
        }
        if (expected.text) {
            // Controls keep their text under one of two property names. An unknown property gives
            // an invalid QVariant, which is how a control without a Caption is recognised.
            const char* property = control->property("Caption").isValid() ? "Caption" : "Text";
            EXPECT_EQ(control->property(property).toString(), expected.text);
        }
    }
}

// The first test's table gives the same size field as "2000", so that entry and kFreeMB have to
// change together.
TEST_F(MainWindowTest, StartsIdleInItsStartingState) {
    EXPECT_EQ(W().cTestMbs->Text(), QString::number(kFreeMB));
    EXPECT_EQ(W().cChunkSize->Text(), "64");
    EXPECT_TRUE(W().cCacheDisabled->Checked());
    // Both boxes belong to the enabled cache, and with the cache disabled at the start they can't
    // be clicked.
    for (TCheckBox* box : {W().cFlushCache, W().cOptCache}) {
        EXPECT_EQ(box->State(), cbUnchecked) << "never seen grayed";
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_TRUE(W().cRandomReadWrite->Down());
    EXPECT_EQ(W().cRandomReadWrite->Caption(), "read/write");
    EXPECT_EQ(W().cPath->ItemIndex(), 0);
    // TestPath holds bytes in the local encoding and has to be converted before it is compared.
    EXPECT_EQ(QString::fromLocal8Bit(W().TestPath), TestDirectory());
    // Exactly one line at the start; the test of AddMessage counts on it.
    EXPECT_EQ(W().cMsg->Lines(), QStringList{"Testpath: " + TestDirectory()});
    EXPECT_EQ(W().cPath->Hint(), TestDirectory());
    EXPECT_FALSE(W().cGauge->isVisible());
    EXPECT_TRUE(W().cOk->isDefault());
    EXPECT_EQ(W().cOk->Caption(), "&Run");
    EXPECT_FALSE(Running);
}

// The user can type a size at once, without clicking into the field first.
TEST_F(MainWindowTest, FocusIsInTheSizeFieldAfterActivation) {
    EXPECT_EQ(QApplication::focusWidget(), W().cTestMbs);
}

TEST_F(MainWindowTest, ProcessRunsAtRaisedPriority) {
    // Only root may lower the nice value; anyone else keeps the one the process started with.
    if (geteuid() != 0) GTEST_SKIP() << "raising the priority needs root";
    // getpriority may return -1 as a real nice value, so an error can only be told from errno,
    // which has to be cleared before the call.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    // Lower nice values mean higher priority and 0 is the usual one, so a raised process is below
    // zero.
    EXPECT_LT(nice, 0);
    // Puts the process back to the usual priority, as it would otherwise stay raised after this
    // test.
    setpriority(PRIO_PROCESS, 0, 0);
}

// The texts are compared in full, dots at the end included, so any change of wording in the window
// has to be made here too.
TEST_F(MainWindowTest, HintsOfTheLabelsAndFields) {
    EXPECT_EQ(W().lTestFileSize->Hint(),
              "click to toggle between free RAM / 3x RAM testfile size...");
    EXPECT_EQ(W().lChunksize->Hint(),
              "click to cycle through default block sizes (default = 64KB)...");
    EXPECT_EQ(W().cTestMbs->Hint(), "Size of the test file in MB (between 10MB..100GB)");
    EXPECT_EQ(W().cChunkSize->Hint(), "default = 64KB; use the cluster size of the drive (4KB)");
    EXPECT_EQ(W().Label1->Hint(), "Type of random access test...");
    EXPECT_EQ(W().cCacheDisabled->Hint(), "Disable all caching of the testfile...");
    EXPECT_EQ(W().cCacheEnabled->Hint(), "Enable caching of the testfile...");
    EXPECT_EQ(W().cFlushCache->Hint(),
              "Wait for further testing until the entire file has been written to disk...");
    EXPECT_EQ(W().cOptCache->Hint(),
              "Set filecache to optimize for sequential and random access...");
    EXPECT_EQ(W().cCacheAsTemp->Hint(), "Treat testfile as a temp file...");
    EXPECT_FALSE(W().cOk->ShowHint());
}

// Closing must go through without a box, as there is no run to interrupt.
TEST_F(MainWindowTest, CloseWhileIdleClosesAtOnce) {
    EXPECT_TRUE(W().close());
    EXPECT_FALSE(W().isVisible());
    EXPECT_TRUE(boxes_.Boxes().empty()) << "no question asked";
}

TEST_F(MainWindowTest, AddMessageKeepsTheNewestFourLinesInView) {
    for (int i = 1; i <= 7; ++i)
        W().AddMessage(QString("line %1").arg(i));
    EXPECT_EQ(W().cMsg->Items.Count(), 8);
    EXPECT_EQ(W().cMsg->TopIndex(), 4);
    EXPECT_EQ(W().cMsg->Items.Strings(7), "line 7");
}
