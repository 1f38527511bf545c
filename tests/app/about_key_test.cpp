// F1 opens the about window, as help does on most desktops; during a run, when "info" is locked,
// it does nothing.
#include "about/about_helpers.h"
#include "about/ufmAbout.h"
#include "main_window_fixture.h"

namespace {

TEST_F(MainWindowTest, F1OpensTheAboutWindow) {
    bool opened = false;
    WhenModalShows(&W(), [&](QWidget* modal) {
        opened = qobject_cast<TfmAbout*>(modal) != nullptr;
        EXPECT_EQ(modal, fmAbout);
        modal->close();
    });
    // From the field that has the focus at the start.
    ASSERT_TRUE(W().cTestMbs->hasFocus());
    QTest::keyClick(W().cTestMbs, Qt::Key_F1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(fmAbout, nullptr);
}

TEST_F(MainWindowTest, F1DuringARunOpensNothing) {
    SetSizes(16, 4);
    bool pressed = false;
    WhenDuringRun(GaugeOver(W().cReads), [&] {
        QTest::keyClick(&W(), Qt::Key_F1);
        pressed = true;
    });
    ClickRun();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(fmAbout, nullptr);
    EXPECT_TRUE(W().cRandom->Text().contains("MB per second")) << "the run went on";
}

} // namespace
