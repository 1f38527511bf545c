/*
 * Builds the about window whole in its constructor, with each control at a fixed pixel position in
 * a 401 by 259 client area. The texts come from version_info.h and AboutText, the pictures from
 * the registered resources, which is why registration comes before the first QPixmap. Once the
 * window is built, the code here acts on one event: a click on Label4 reaches Label4Click, which
 * opens the program's address.
 */
#include "about/ufmAbout.h"

#include "about/resources_init.h"
#include "about/version_info.h"
#include "platform/shell_api.h"
#include "toolkit/colors.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QPixmap>

// Does not own the window. The constructor leaves it alone; cInfoClick sets it before ShowModal
// and clears it before the window is destroyed.
TfmAbout* fmAbout = nullptr;

namespace {

// Tied to the bounds below: the bevel ends at 48 + 353 = 401 and the side picture is 259 high, so
// a change here means moving the controls too.
constexpr int kClientWidth = 401;
constexpr int kClientHeight = 259;
constexpr int kTextLeft = 144;

// The few words under the line. Each line but the last ends with a blank, as it was written.
const QStringList& AboutText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList lines{
        QStringLiteral("Varnel measures a disk's thruput under 32-bit windows using Windows "),
        QStringLiteral("core read and write functions. Your actual disk perfomance under "),
        QStringLiteral("Windows is determined not only by the speed of your harddrive (as "),
        QStringLiteral("measured by most disk benchmarks) but also by factors such as "),
        QStringLiteral("BIOS chipset, AHCI/UDMA/PIO mode, RAID configuration, CPU speed, "),
        QStringLiteral("RAM size and hardware drivers. Varnel simply tries to give you an "),
        QStringLiteral("indication of the amount of Megabytes per second read and write speed "),
        QStringLiteral("you get under your normal Windows 32/64 bit environment. "),
        QStringLiteral("Enjoy the program!"),
    };
    return lines;
}

// Sized in pixels, not points, because the controls sit at pixel positions and the text must keep
// fitting between them.
QFont WindowFont(int pixelSize) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    return font;
}

// Averages each channel in whole numbers: black and white give (0 + 255) / 2 = 127, a middle grey.
// Alpha is not carried over.
QColor Halfway(const QColor& from, const QColor& to) {
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2,
                  (from.blue() + to.blue()) / 2);
}

TLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const QString& caption) {
    auto* label = new TLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->SetCaption(caption);
    label->move(left, top);
    return label;
}

} // namespace

TfmAbout::TfmAbout(QWidget* owner) : TForm(owner) {
    // A ":/" path that is not registered yet would load as an empty pixmap.
    InitVarnelResources();
    setObjectName(QStringLiteral("fmAbout"));
    SetCaption(QStringLiteral("About %1").arg(QString::fromUtf8(kProductName)));
    SetBorderStyle(bsToolWindow);
    SetClientSize(kClientWidth, kClientHeight);
    SetPositionScreenCenter();
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, clWindow());
    setPalette(colours);
    setAutoFillBackground(true);
    setFont(WindowFont(11));

    Image2 = new TImage(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->SetBounds(47, 0, 350, 56);
    Image2->SetPicture(QPixmap(QString::fromLatin1(kBannerPicture)));

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Fills the left edge over the full height; the banner starts at 47, where this picture ends.
    Image1->SetBounds(0, 0, 47, 259);
    Image1->SetPicture(QPixmap(QString::fromLatin1(kSidePicture)));

    cTitle = new TLabel(this);
    cTitle->setObjectName(QStringLiteral("cTitle"));
    QFont titleFont = WindowFont(16);
    titleFont.setBold(true);
    // The window's face comes as bitmaps that Qt does not embolden; a bold title then takes the
    // main window's face, made to the same metrics and drawn bold.
    if (!QFontDatabase::isSmoothlyScalable(QFontInfo(titleFont).family()))
        titleFont.setFamily(QStringLiteral("Tahoma"));
    cTitle->setFont(titleFont);
    cTitle->SetCaption(QString::fromUtf8(kProductTitle));
    cTitle->move(kTextLeft, 56);

    Bevel1 = new TBevel(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->SetBounds(48, 129, 353, 7);
    Bevel1->SetStyle(bsRaised);

    // The rows lie 16 pixels apart: Label3 at 80, Label2 at 96, Label4 at 112. Label3 starts with
    // an empty caption.
    Label2 = MakeLabel(this, "Label2", kTextLeft, 96, QString::fromUtf8(kCopyright));
    Label3 = MakeLabel(this, "Label3", kTextLeft, 80, QString());

    Label4 = new TLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont linkFont = WindowFont(11);
    linkFont.setUnderline(true);
    Label4->setFont(linkFont);
    QPalette linkColours = Label4->palette();
    linkColours.setColor(QPalette::All, QPalette::WindowText, clNavy());
    Label4->setPalette(linkColours);
    Label4->setAutoFillBackground(false);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->SetCaption(QString::fromUtf8(kHostName));
    Label4->move(kTextLeft, 112);
    connect(Label4, &TLabel::OnClick, this, &TfmAbout::Label4Click);

    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Starts right under the bevel, at 129 + 7 = 136.
    Memo1->SetBounds(48, 136, 345, 121);
    Memo1->SetBorder(false);
    Memo1->SetColor(clWindow());
    // Greyed as a disabled control's text is, yet dark enough to read.
    QPalette memoColours = Memo1->palette();
    // Set for the Disabled group because the memo is disabled below and then draws its text from
    // that group.
    memoColours.setColor(QPalette::Disabled, QPalette::Text, Halfway(clWindowText(), clWindow()));
    Memo1->setPalette(memoColours);
    // The text is set for the window's narrow 8-point face; only where a substitute stands in for
    // it, a pixel less keeps each of its lines on one line of the box.
    const bool ownFace = QFontInfo(WindowFont(11)).family() == WindowFont(11).family();
    Memo1->setFont(WindowFont(ownFace ? 11 : 10));
    // Qt's own margin around a document would take width from lines that just fit the box.
    Memo1->document()->setDocumentMargin(0);
    Memo1->SetLines(AboutText());
    Memo1->SetAlignment(Qt::AlignHCenter);
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->SetEnabled(false);

    FinishCreate();
}

// The null verb asks for the default action on the address, which for a web address is opening it
// in the browser.
void TfmAbout::Label4Click(TObject*) {
    ShellExecuteA(GetDesktopWindow(), nullptr, kWebAddress, nullptr, nullptr, SW_HIDE);
}
