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
    QTest::mouseRelease(label, Qt::LeftButton, {}, outside);
    QTest::mouseRelease(label, Qt::LeftButton); // no press before it
    EXPECT_EQ(clicks.count(), 0);

    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
