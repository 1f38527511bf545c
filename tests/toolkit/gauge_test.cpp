/*
 * Checks a gauge's arithmetic first and its painting afterwards. The arithmetic tests write limits
 * and progress and read back the progress held and the whole percentage. The painting tests count
 * paints or compare pixels in a shown window. For the pixels, ExpectedLook draws the same picture
 * independently; LookOf has the gauge drawn whole, while OnScreenLookOf takes what the repaints
 * left on the screen. Those two differ when a partial repaint misses an area, so the look test
 * checks both.
 */
#include "support/show_active.h"
#include "toolkit/colors.h"
#include "toolkit/form.h"
#include "toolkit/gauge.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Gauge, PercentDoneIsRoundedDownAndProgressHeldInRange) {
    TForm form;
    TCGauge gauge(&form);
    gauge.SetMinValue(0);
    gauge.SetMaxValue(9);
    struct Case {
        std::int32_t written;
        std::int32_t progress;
        int percent;
    };
    // 5 of 9 is 55.6 %, and 55 shows that the fraction is cut off where rounding would give 56. 12
    // is held at the maximum 9 and -3 at the minimum 0.
    const Case cases[] = {{5, 5, 55}, {9, 9, 100}, {12, 9, 100}, {1, 1, 11}, {-3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        gauge.SetProgress(c.written);
        EXPECT_EQ(gauge.Progress(), c.progress);
        EXPECT_EQ(gauge.PercentDone(), c.percent);
    }
}

TEST(Gauge, MaximumZeroIsIgnored) {
    TForm form;
    TCGauge gauge(&form);
    gauge.SetMaxValue(9);
    gauge.SetProgress(9);
    // The write is dropped as a whole: the maximum stays 9, and progress is not pulled down to 0
    // with it.
    gauge.SetMaxValue(0);
    EXPECT_EQ(gauge.MaxValue(), 9);
    EXPECT_EQ(gauge.Progress(), 9);
    gauge.SetProgress(0);
    EXPECT_EQ(gauge.PercentDone(), 0);
}

TEST(Gauge, ASmallerMaximumLowersProgress) {
    TForm form;
    TCGauge gauge(&form);
    gauge.SetMaxValue(100);
    gauge.SetProgress(80);
    // Progress 80 lies above the new maximum, so it drops to 40, which is the full range.
    gauge.SetMaxValue(40);
    EXPECT_EQ(gauge.Progress(), 40);
    EXPECT_EQ(gauge.PercentDone(), 100);
}

TEST(Gauge, PercentNeedsNoMoreThanSixtyFourBitsAndIsZeroForAnEmptyRange) {
    TForm form;
    TCGauge gauge(&form);
    gauge.SetMaxValue(2000000000);
    // Progress times 100 is about 2 * 10^11, too large for 32 bits. The true value, 99.99999995 %,
    // must still be cut to 99.
    gauge.SetProgress(1999999999);
    EXPECT_EQ(gauge.PercentDone(), 99);
    // The width of the range is now 4000000000, which no longer fits a signed 32-bit integer.
    // Progress 0 then lies 2000000000 above the minimum, exactly half.
    gauge.SetMinValue(-2000000000);
    EXPECT_EQ(gauge.PercentDone(), 99);
    gauge.SetProgress(0);
    EXPECT_EQ(gauge.PercentDone(), 50);

    TCGauge empty(&form);
    empty.SetMaxValue(5);
    // With both limits at 5 progress can only be 5, and the range of width zero must give 0 %
    // instead of a division by zero.
    empty.SetMinValue(5);
    EXPECT_EQ(empty.Progress(), 5);
    EXPECT_EQ(empty.PercentDone(), 0);
}

TEST(Gauge, PaintsAtOnceOnlyWhenTheShownPercentageChanges) {
    TForm form;
    auto* gauge = new TCGauge(&form);
    gauge->resize(200, 20);
    gauge->SetMaxValue(1000);
    ASSERT_TRUE(ShowActive(form));
    // Showing the form paints the gauge through the event queue. Waiting for the first paint and
    // then emptying the queue gives a stable count, so that later increases come from the writes
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gauge->PaintCount() > 0; }));
    QCoreApplication::processEvents();
    const int settled = gauge->PaintCount();

    for (int progress = 1; progress < 10; ++progress)
        gauge->SetProgress(progress); // still 0 %
    EXPECT_EQ(gauge->PaintCount(), settled);

    // No events are processed between this write and the check, so the count can rise only if the
    // write itself paints.
    gauge->SetProgress(10); // 1 %, painted before the write returns
    EXPECT_EQ(gauge->PaintCount(), settled + 1);
    for (int progress = 11; progress < 20; ++progress)
        gauge->SetProgress(progress);
    // Progress 11 to 19 is still 1 %. Emptying the queue proves that no paint was merely
    // postponed.
    QCoreApplication::processEvents();
    EXPECT_EQ(gauge->PaintCount(), settled + 1);

    // Progress 19 was 1 % of 1000 and is 3 % of 500.
    gauge->SetMaxValue(500); // a new maximum repaints at once as well
    EXPECT_EQ(gauge->PaintCount(), settled + 2);
}

TEST(Gauge, DrawsAFramedBarAndThePercentageInverted) {
    TForm form;
    auto* gauge = new TCGauge(&form);
    gauge->resize(102, 24); // inner part 100 x 22
    const QColor fore(0, 0, 128);
    const QColor back(255, 255, 255);
    gauge->SetForeColor(fore);
    gauge->SetBackColor(back);
    gauge->SetMaxValue(100);
    gauge->SetProgress(50);
    ASSERT_TRUE(ShowActive(form));

    const QImage image = gauge->grab().toImage();
    // The coordinates below count image pixels, so they hold only if the image has one pixel for
    // each unit of the gauge's size.
    ASSERT_EQ(image.size(), QSize(102, 24));
    const auto at = [&](int x, int y) { return image.pixelColor(x, y).rgb(); };
    EXPECT_EQ(at(0, 12), clWindowFrame().rgb());
    EXPECT_EQ(at(101, 12), clWindowFrame().rgb());
    EXPECT_EQ(at(50, 0), clWindowFrame().rgb());
    // Row 1 is the top row inside the frame, above the centred text. Half of the 100 inner
    // columns, 1 to 50, belong to the bar.
    for (int x = 1; x <= 50; ++x)
        EXPECT_EQ(at(x, 1), fore.rgb()) << x;
    for (int x = 51; x <= 100; ++x)
        EXPECT_EQ(at(x, 1), back.rgb()) << x;

    // Text pixels are the inverse of what lies under them: light on the bar, black beside it.
    const QRgb onBar = QColor(255, 255, 127).rgb();
    const QRgb onBack = QColor(0, 0, 0).rgb();
    int lightOnBar = 0;
    int darkOnBack = 0;
    for (int y = 2; y < 22; ++y) {
        // The columns searched reach 30 to either side of the bar's end at 50, where the centred
        // text crosses it. One pixel of the exact colour on each side is enough, since smoothed
        // edges give mixed colours.
        for (int x = 20; x <= 50; ++x)
            lightOnBar += at(x, y) == onBar;
        for (int x = 51; x <= 80; ++x)
            darkOnBack += at(x, y) == onBack;
    }
    EXPECT_GT(lightOnBar, 0);
    EXPECT_GT(darkOnBack, 0);
}

// The look the gauge must have, drawn here from its description: a frame, the bar over the
// background, and the percentage centred in the inverse of what lies under it.
QImage ExpectedLook(QSize size, const QFont& font, const QColor& fore, const QColor& back,
                    int percent) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The whole image gets the frame colour; filling the inner part over it leaves a border one
    // pixel wide.
    painter.fillRect(image.rect(), clWindowFrame());
    const QRect inner = image.rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inner, back);
    // The division cuts off too: a gauge 201 wide has 199 inner pixels, and 50 % of them is a bar
    // of 99.
    painter.fillRect(QRect(inner.topLeft(), QSize(inner.width() * percent / 100, inner.height())),
                     fore);
    // Difference with a white pen gives 255 minus each channel below, which is the inverse. It
    // must be set after the fills, which have to replace what they cover.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(inner, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
    return image;
}

QImage LookOf(TCGauge& gauge) {
    // QImage comparison also fails on differing formats, so all three pictures are brought to
    // RGB32.
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window shows where the gauge is: a repaint may paint only the part that changed.
QImage OnScreenLookOf(TCGauge& gauge) {
    QWidget* window = gauge.window();
    const QPoint at = gauge.mapTo(window, QPoint(0, 0));
    return window->screen()
        ->grabWindow(window->winId(), at.x(), at.y(), gauge.width(), gauge.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The gauge keeps what it drew for each percentage; whatever changes its look must not leave an
// old picture behind.
TEST(Gauge, LooksAsDescribedAtEveryPercentageAndAfterEachChangeOfLook) {
    TForm form;
    form.resize(300, 60); // room for the gauge at each of its sizes
    auto* gauge = new TCGauge(&form);
    gauge->resize(201, 17);
    // With this maximum 50 is 50.5 %, shown as 50, and 99 is 100 %.
    gauge->SetMaxValue(99);
    ASSERT_TRUE(ShowActive(form));
    QColor fore(0, 102, 204);
    QColor back(255, 255, 255);
    gauge->SetForeColor(fore);
    gauge->SetBackColor(back);

    // fore and back are captured by reference, so a test step that changes a colour must update
    // the variable as well as the gauge.
    const auto expectLookAt = [&](std::int32_t progress, const char* after) {
        SCOPED_TRACE(after);
        SCOPED_TRACE(progress);
        QCoreApplication::processEvents(); // the look's own change is painted first
        gauge->SetProgress(progress);
        const QImage expected =
            ExpectedLook(gauge->size(), gauge->font(), fore, back, gauge->PercentDone());
        EXPECT_EQ(OnScreenLookOf(*gauge), expected) << "as the repaint left it";
        EXPECT_EQ(LookOf(*gauge), expected) << "drawn whole";
    };
    for (std::int32_t progress = 0; progress <= 99; ++progress)
        expectLookAt(progress, "first drawing");
    // Goes back to percentages already drawn, in jumps: the bar must shrink from full to half,
    // then to nothing, and grow to full in one repaint.
    for (std::int32_t progress : {50, 0, 99})
        expectLookAt(progress, "drawn before");

    fore = QColor(128, 0, 0);
    gauge->SetForeColor(fore);
    expectLookAt(50, "new bar colour");
    back = QColor(255, 255, 0);
    gauge->SetBackColor(back);
    expectLookAt(50, "new background colour");
    QFont inherited = form.font();
    inherited.setPixelSize(9);
    // The font is set on the form, so the gauge has to notice a change that reaches it by
    // inheritance.
    form.setFont(inherited);
    ASSERT_EQ(gauge->font().pixelSize(), 9);
    expectLookAt(50, "the window's new font");
    QFont larger = gauge->font();
    larger.setPixelSize(15);
    gauge->setFont(larger);
    expectLookAt(50, "a font of its own");
    gauge->resize(120, 24);
    expectLookAt(50, "new size");
    // The range is now 198 wide, so progress 0 is 99 of 198, again 50 %.
    gauge->SetMinValue(-99);
    expectLookAt(0, "new minimum");
}

} // namespace
