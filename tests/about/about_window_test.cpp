// The about window as it is built: size, frame, colours, controls, their places and words.
#include "about/ufmAbout.h"
#include "about_helpers.h"
#include "support/show_active.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextLayout>
#include <QVersionNumber>
#include <gtest/gtest.h>

namespace {

// Builds the about window anew in each test and compares it with fixed figures: flags, geometry,
// captions, fonts, palette and, in the last test, painted pixels. ChildNames gives the window's
// direct child widgets in the order Qt keeps them and leaves out children that are not widgets.
// Checks that depend on layout, focus or painting come after ShowActive, and the test stops there
// if the window does not come up; the other checks read the window as constructed.
QStringList ChildNames(const QWidget& window) {
    QStringList names;
    for (QObject* child : window.children())
        if (child->isWidgetType()) names << child->objectName();
    return names;
}

TEST(AboutWindow, IsAFixedToolWindowOfItsOwnSizeAndColour) {
    TfmAbout about(nullptr);
    EXPECT_EQ(about.objectName(), "fmAbout");
    EXPECT_EQ(about.windowTitle(), "About Varnel");
    EXPECT_EQ(about.windowType(), Qt::Tool);
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // An equal minimum and maximum is what keeps the user from resizing the window.
    EXPECT_EQ(about.minimumSize(), QSize(401, 259));
    EXPECT_EQ(about.maximumSize(), QSize(401, 259));
    // The background is the application's Base colour, the one behind editable text, and not the
    // usual Window colour.
    EXPECT_EQ(about.palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(about.font().family(), "MS Sans Serif");
    EXPECT_EQ(about.font().pixelSize(), 11);

    ASSERT_TRUE(ShowActive(about));
    EXPECT_EQ(about.size(), QSize(401, 259));
}

TEST(AboutWindow, HoldsItsControlsInOrderAndInPlace) {
    TfmAbout about(nullptr);
    // The comparison is sensitive to order. Qt keeps children in stacking order, bottom first, and
    // raise() or lower() moves an entry, so restacking a control fails here just as creating it at
    // another point does.
    EXPECT_EQ(ChildNames(about), QStringList({"Image2", "Image1", "cTitle", "Bevel1", "Label2",
                                              "Label3", "Label4", "Memo1"}));
    // The rectangles interlock: the strip covers x 0 to 46 and the banner starts at 47; the bevel
    // ends at 48 + 353 = 401, the window's right edge, and at 129 + 7 = 136, where the memo
    // begins. Moving one means moving its neighbours.
    EXPECT_EQ(about.Image2->geometry(), QRect(47, 0, 350, 56));
    EXPECT_EQ(about.Image1->geometry(), QRect(0, 0, 47, 259));
    EXPECT_EQ(about.Bevel1->geometry(), QRect(48, 129, 353, 7));
    EXPECT_EQ(about.Memo1->geometry(), QRect(48, 136, 345, 121));
    EXPECT_EQ(about.cTitle->pos(), QPoint(144, 56));
    EXPECT_EQ(about.Label3->pos(), QPoint(144, 80));
    EXPECT_EQ(about.Label2->pos(), QPoint(144, 96));
    EXPECT_EQ(about.Label4->pos(), QPoint(144, 112));

    // Each picture fills its control exactly.
    EXPECT_EQ(about.Image2->Picture().size(), about.Image2->size());
    EXPECT_EQ(about.Image1->Picture().size(), about.Image1->size());
}

TEST(AboutWindow, NamesTheProgramItsVersionRightsAndHost) {
    TfmAbout about(nullptr);
    const QVersionNumber version =
        QVersionNumber::fromString(QStringLiteral(VARNEL_EXPECTED_VERSION));
    ASSERT_EQ(version.segmentCount(), 4);
    EXPECT_EQ(about.cTitle->Caption(), "Varnel " + version.toString().section('.', 0, 2));
    EXPECT_EQ(about.cTitle->Caption().count('.'), 2);
    EXPECT_TRUE(about.cTitle->font().bold());
    EXPECT_EQ(about.cTitle->font().pixelSize(), 16);

    EXPECT_TRUE(about.Label2->Caption().startsWith(QString::fromUtf8("Copyright \u00a9 ")));
    EXPECT_TRUE(about.Label2->Caption().contains("Varnel"));
    EXPECT_FALSE(about.Label2->Caption().contains('\n'));
    EXPECT_TRUE(about.Label3->Caption().isEmpty());

    EXPECT_EQ(about.Label4->Caption(), "varnel.example.org");
    EXPECT_TRUE(about.Label4->font().underline());
    EXPECT_EQ(about.Label4->font().pixelSize(), 11);
    EXPECT_EQ(about.Label4->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(about.Label4->cursor().shape(), Qt::PointingHandCursor);
    // Without a background fill of its own, the label lets the window's colour show through.
    EXPECT_FALSE(about.Label4->autoFillBackground());
}

TEST(AboutWindow, MemoHoldsTheNineLinesCentredAndCannotBeTouched) {
    TfmAbout about(nullptr);
    // Compared character by character, including the space that ends each line but the last.
    const QStringList expected{
        "Varnel measures a disk's thruput under 32-bit windows using Windows ",
        "core read and write functions. Your actual disk perfomance under ",
        "Windows is determined not only by the speed of your harddrive (as ",
        "measured by most disk benchmarks) but also by factors such as ",
        "BIOS chipset, AHCI/UDMA/PIO mode, RAID configuration, CPU speed, ",
        "RAM size and hardware drivers. Varnel simply tries to give you an ",
        "indication of the amount of Megabytes per second read and write speed ",
        "you get under your normal Windows 32/64 bit environment. ",
        "Enjoy the program!",
    };
    TMemo& memo = *about.Memo1;
    EXPECT_EQ(memo.Lines(), expected);
    // Alignment belongs to each paragraph, so every block is looked at; the mask drops the
    // vertical bits, which would upset the comparison.
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
            << block.text().toStdString();
    EXPECT_EQ(memo.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(memo.isEnabled());
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.lineWrapMode(), QTextEdit::WidgetWidth);
    // The memo is disabled and so is painted from the Disabled colour group; that group's Base has
    // to match the window for the box to blend in.
    EXPECT_EQ(memo.palette().color(QPalette::Disabled, QPalette::Base),
              about.palette().color(QPalette::Window));

    ASSERT_TRUE(ShowActive(about));
    // Wrapped at the memo's own width: no line is wider than the text area.
    EXPECT_LE(memo.document()->documentLayout()->documentSize().width(), memo.viewport()->width());
    EXPECT_LE(memo.viewport()->width(), memo.width());
    // Each line of the text fits on one line of the box, so all nine are in view.
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
}

TEST(AboutWindow, NoControlTakesTheFocus) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(ShowActive(about));
    for (QWidget* control : about.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
    PressKey(&about, Qt::Key_Tab);
    PressKey(&about, Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    // The message reads focused only when the check fails, and a null pointer passes the check, so
    // it is not dereferenced then.
    EXPECT_TRUE(focused == nullptr || focused == &about) << focused->objectName().toStdString();
}

TEST(AboutWindow, BevelIsARaisedLineAlongItsTopEdge) {
    TfmAbout about(nullptr);
    ASSERT_TRUE(ShowActive(about));
    // Through the window, so that what the bevel leaves unpainted shows the window's colour.
    const QImage bevel = about.grab(about.Bevel1->geometry()).toImage();
    const QPalette& colours = about.Bevel1->palette();
    // With equal colours the rows below could not be told apart and a swapped or flat bevel would
    // pass.
    ASSERT_NE(colours.color(QPalette::Light), colours.color(QPalette::Dark));
    // Samples the left end, the middle and the right end, x = 0, 176 and 352 for a width of 353,
    // so a line that stops short is noticed. Row 0 is light, row 1 dark, and the last row has to
    // be bare window.
    for (const int x : {0, bevel.width() / 2, bevel.width() - 1}) {
        EXPECT_EQ(bevel.pixel(x, 0), colours.color(QPalette::Light).rgb()) << x;
        EXPECT_EQ(bevel.pixel(x, 1), colours.color(QPalette::Dark).rgb()) << x;
        EXPECT_EQ(bevel.pixel(x, bevel.height() - 1), about.palette().color(QPalette::Window).rgb())
            << x;
    }
}

} // namespace
