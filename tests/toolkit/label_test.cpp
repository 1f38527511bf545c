/*
 * Checks when a label reports a click and how it sizes itself. The click tests show a form, send
 * mouse events and count OnClick with a signal spy. The size tests use a plain window that is not
 * shown and read the geometry right after each write. There the bounds and the alignment are set
 * before the caption, because they fix the edge that must stay in place.
 */
#include "support/show_active.h"
#include "toolkit/form.h"
#include "toolkit/label.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Label, LeftClickFiresOnClick) {
    TForm form;
    auto* label = new TLabel(&form);
    label->SetCaption(QStringLiteral("Test file size"));
    label->resize(120, 20);
    QSignalSpy clicks(label, &TLabel::OnClick);
    ASSERT_TRUE(ShowActive(form));

    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    // The signal's first argument is the sender, read back as the base type TObject*.
    EXPECT_EQ(clicks.at(0).at(0).value<TObject*>(), label);
}

TEST(Label, OnlyALeftPressAndReleaseOverTheLabelIsAClick) {
    TForm form;
    auto* label = new TLabel(&form);
    label->SetCaption(QStringLiteral("Block size"));
    label->resize(120, 20);
    QSignalSpy clicks(label, &TLabel::OnClick);
    ASSERT_TRUE(ShowActive(form));
    const QPoint outside(label->width() + 30, label->height() + 30);

    QTest::mouseClick(label, Qt::RightButton);
    QTest::mousePress(label, Qt::LeftButton);
    // The label gets this release although the position lies outside it, as happens when the mouse
    // is dragged off while pressed. It must also end the press, or the next release would count as
    // a click.
    QTest::mouseRelease(label, Qt::LeftButton, {}, outside);
    QTest::mouseRelease(label, Qt::LeftButton); // no press before it
    EXPECT_EQ(clicks.count(), 0);

    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace

// A label takes the size of its text: a left-aligned one keeps its left edge, a right-aligned one
// its right edge, whatever width it was given.
TEST(Label, AutoSizeFitsTheTextAndKeepsTheEdgeOfItsAlignment) {
    struct Case {
        Qt::Alignment alignment;
        int storedWidth;
        const char* caption;
    };
    // The stored widths are both too large and too small: 300 must shrink to fit KB, and 10 must
    // grow to fit its caption.
    const Case cases[] = {
        {Qt::AlignLeft, 14, "MB"},
        {Qt::AlignLeft, 49, "Block size:"},
        {Qt::AlignLeft, 300, "KB"},
        {Qt::AlignRight, 81, "Sequential write:"},
        {Qt::AlignRight, 10, "Random access:"},
        {Qt::AlignRight, 200, "Sequential read:"},
    };
    QWidget window;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto* label = new TLabel(&window);
        label->setGeometry(40, 20, c.storedWidth, 13);
        label->setAlignment(c.alignment);
        label->SetCaption(QString::fromLatin1(c.caption));
        // Measuring with the label's own font keeps the expectation valid whichever font the
        // system supplies for the family.
        const QFontMetrics metrics(label->font());
        const int textWidth = metrics.horizontalAdvance(QString::fromLatin1(c.caption));
        EXPECT_GE(label->width(), textWidth);
        EXPECT_LE(label->width(), textWidth + 2) << "no more than the text";
        EXPECT_GE(label->height(), metrics.height());
        EXPECT_EQ(label->y(), 20);
        // A right-aligned label stored 200 wide at x 40 must still end at 240 after it has shrunk.
        if (c.alignment & Qt::AlignRight)
            EXPECT_EQ(label->x() + label->width(), 40 + c.storedWidth);
        else
            EXPECT_EQ(label->x(), 40);

        // A bigger font makes it grow again from the same edge.
        const int right = label->x() + label->width();
        QFont bigger = label->font();
        // Twice the pixel size needs more width, so a right-aligned label has to move its x to the
        // left.
        bigger.setPixelSize(22);
        label->setFont(bigger);
        EXPECT_GE(label->width(), QFontMetrics(bigger).horizontalAdvance(label->Caption()));
        if (c.alignment & Qt::AlignRight)
            EXPECT_EQ(label->x() + label->width(), right);
        else
            EXPECT_EQ(label->x(), 40);
    }
}

TEST(Label, WithoutAutoSizeTheStoredBoundsStay) {
    QWidget window;
    auto* label = new TLabel(&window);
    // This has to come before the caption, which would otherwise fit the bounds to the text.
    label->SetAutoSize(false);
    label->setGeometry(17, 20, 30, 13);
    label->SetCaption(QStringLiteral("Size of testfile:"));
    EXPECT_EQ(label->geometry(), QRect(17, 20, 30, 13));
    EXPECT_FALSE(label->property("AutoSize").toBool());
}
