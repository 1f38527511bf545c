// Every text of the about window fits where it is drawn, in the face it is drawn with.
#include "about/ufmAbout.h"
#include "support/show_active.h"
#include "support/text_fit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(AboutWindowText, IsDrawnInMsSansSerifAtItsOwnSize) {
    TfmAbout about(nullptr);
    for (QWidget* control :
         std::initializer_list<QWidget*>{&about, about.Label2, about.Label4, about.Memo1}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(QFontInfo(control->font()).family(), "MS Sans Serif");
    }
    EXPECT_EQ(about.Memo1->font().pixelSize(), 11) << "no need to shrink the text";
    // The face comes as bitmaps that are not drawn bold; the bold title takes an outline face.
    const QFontInfo title(about.cTitle->font());
    EXPECT_TRUE(title.bold());
    EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(title.family())) << title.family().toStdString();
    EXPECT_EQ(about.cTitle->font().pixelSize(), 16);
}

TEST(AboutWindowText, EveryTextFits) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(ShowActive(about));
    std::string clipped;
    for (const std::string& line : text_fit::ClippedTexts(about))
        clipped += "\n  " + line;
    EXPECT_EQ(clipped, "");
}

} // namespace
