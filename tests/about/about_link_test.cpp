// The host name under the title: a click hands the program's address to the desktop's browser
// (here a stand-in) and leaves the about window open.
#include "about/ufmAbout.h"
#include "about_helpers.h"
#include "support/show_active.h"
#include "support/url_recorder.h"

#include <QDesktopServices>
#include <gtest/gtest.h>

namespace {

// Catches web addresses in a recorder for the length of each test, so that a click can be judged
// by what was handed to the desktop and not by a started browser. Each test shows a window of its
// own first and then clicks its controls.
class AboutLink : public testing::Test {
protected:
    void SetUp() override {
        for (const char* scheme : {"https", "http"})
            QDesktopServices::setUrlHandler(scheme, &browser_, "open");
    }
    void TearDown() override {
        // The handlers hold a pointer to browser_, which dies with the fixture, so they have to be
        // removed before it goes.
        for (const char* scheme : {"https", "http"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    UrlRecorder browser_;
};

TEST_F(AboutLink, ClickOpensTheAddressOfTheHostShown) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(ShowActive(about));
    Click(about.Label4);
    // front() below needs an entry, hence the assert.
    ASSERT_EQ(browser_.opened.size(), 1);
    const QUrl opened = browser_.opened.front();
    EXPECT_EQ(opened, QUrl("https://varnel.example.org/"));
    EXPECT_EQ(opened.host(), about.Label4->Caption());
    EXPECT_TRUE(about.isVisible());

    Click(about.Label4);
    EXPECT_EQ(browser_.opened.size(), 2);
}

TEST_F(AboutLink, OtherPartsOfTheWindowOpenNothing) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(ShowActive(about));
    for (QWidget* control :
         {static_cast<QWidget*>(about.cTitle), static_cast<QWidget*>(about.Label2),
          static_cast<QWidget*>(about.Image2)})
        Click(control);
    EXPECT_TRUE(browser_.opened.isEmpty());
}

} // namespace
