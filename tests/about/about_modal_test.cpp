// The about window as the main window's info button opens it: modal, a fresh window each time,
// and the focus back where it was afterwards.
#include "about/ufmAbout.h"
#include "about_helpers.h"
#include "app/ufmMain.h"
#include "support/show_active.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AboutFromMainWindow : public testing::Test {
protected:
    void SetUp() override {
        // The main window picks its test folder from TMPDIR; keep it away from the real one.
        ASSERT_TRUE(scratch_.isValid());
        qputenv("TMPDIR", scratch_.path().toLocal8Bit());
        main_ = std::make_unique<TfmMain>(nullptr);
        ASSERT_TRUE(ShowActive(*main_));
    }

    // Clicks "info"; returns once the about window has been handled by `whileOpen` and closed.
    void OpenAbout(std::function<void(TfmAbout&)> whileOpen) {
        WhenModalShows(main_.get(), [whileOpen](QWidget* modal) {
            auto* about = qobject_cast<TfmAbout*>(modal);
            EXPECT_NE(about, nullptr) << modal->metaObject()->className();
            if (about) whileOpen(*about);
            modal->close();
        });
        Click(main_->cInfo);
    }

    QTemporaryDir scratch_;
    std::unique_ptr<TfmMain> main_;
};

TEST_F(AboutFromMainWindow, InfoOpensTheAboutWindowModalAndCentred) {
    bool seen = false;
    OpenAbout([&](TfmAbout& about) {
        seen = true;
        EXPECT_EQ(&about, fmAbout);
        EXPECT_TRUE(about.isModal());
        EXPECT_EQ(QApplication::activeModalWidget(), &about);
        EXPECT_EQ(about.parentWidget(), nullptr);
        // Yet the desktop takes it for a window of the main window, as the message boxes.
        ASSERT_NE(about.windowHandle(), nullptr);
        EXPECT_EQ(about.windowHandle()->transientParent(), main_->windowHandle());
        const QRect screen = about.screen()->availableGeometry();
        EXPECT_LE((about.frameGeometry().center() - screen.center()).manhattanLength(), 2);

        // Escape leaves it open; only a close request ends it.
        PressKey(&about, Qt::Key_Escape);
        EXPECT_TRUE(about.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &about);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(fmAbout, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(AboutFromMainWindow, EachOpeningIsAFreshWindowDestroyedOnClose) {
    QPointer<TfmAbout> first;
    OpenAbout([&](TfmAbout& about) {
        first = &about;
        about.setProperty("seenBefore", true);
    });
    EXPECT_TRUE(first.isNull()) << "the window outlived its closing";
    EXPECT_EQ(fmAbout, nullptr);

    bool freshSecond = false;
    OpenAbout([&](TfmAbout& about) {
        freshSecond = !about.property("seenBefore").isValid() && fmAbout == &about;
    });
    EXPECT_TRUE(freshSecond);
    EXPECT_EQ(fmAbout, nullptr);
}

TEST_F(AboutFromMainWindow, ClosingGivesTheFocusBackToTheControlThatHadIt) {
    main_->cChunkSize->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main_->cChunkSize->hasFocus(); }));
    OpenAbout([](TfmAbout& about) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == nullptr || focused == &about);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return main_->isActiveWindow(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == main_->cChunkSize; }));
}

} // namespace
