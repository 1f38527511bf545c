// The main window's form description: every control with its starting properties. No event is
// bound yet while it loads, so nothing fires.
#include "about/resources_init.h"
#include "app/accessible_names.h"
#include "app/results_menu.h"
#include "app/ufmMain.h"
#include "toolkit/colors.h"

#include <QFont>
#include <QIcon>
#include <QRadioButton>
#include <QShortcut>
#include <vector>

namespace {

// In pixels, as the controls' coordinates are, so that text and fields keep their proportion
// whatever size a point has on the screen.
constexpr int kTextHeightPx = 11;

// The parent owns the control, and left and top count from the parent's corner: cWrites at 92, 16
// inside cTestResultBox at 8, 272 stands at 100, 288 in the window.
template <class Control>
Control* Make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    return control;
}

// The stored width is where the label starts from; it then takes the size of its caption.
TLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const QString& caption, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label = Make<TLabel>(parent, name, left, top, width, height);
    label->setAlignment(alignment);
    label->SetCaption(caption);
    return label;
}

// Gives only the look of something clickable; the click itself is connected in BindEvents, which a
// further label of this kind would need as well.
TLabel* MakeClickableLabel(QWidget* parent, const char* name, int left, int top, int width,
                           int height, const QString& caption, const QString& hint) {
    auto* label = MakeLabel(parent, name, left, top, width, height, caption);
    label->SetHint(hint);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

TMaskEdit* MakeSizeField(QWidget* parent, const char* name, int left, int top,
                         const QString& hint) {
    auto* field = Make<TMaskEdit>(parent, name, left, top, 37, 21);
    field->SetHint(hint);
    field->setLayoutDirection(Qt::LeftToRight);
    return field;
}

// With the edit's own frame off, the style sheet draws a one-pixel border that fits the low field.
// The starting text stands until a phase reports: ShowPhaseEnd puts the result line or
// "Aborted..." in its place.
TEdit* MakeResultField(QWidget* parent, const char* name, int top) {
    auto* field = Make<TEdit>(parent, name, 92, top, 201, 16);
    field->SetText("Not tested...");
    field->SetReadOnly(true);
    field->SetTabStop(false);
    field->setFrame(false);
    field->setStyleSheet("border: 1px solid palette(mid);");
    return field;
}

// Set 16 pixels further in than the mode buttons, so the boxes read as options of "Enabled" above
// them. The grayed state is only a start: FormCreate unchecks and disables both boxes.
TCheckBox* MakeCacheOption(QWidget* parent, const char* name, int top, const QString& caption,
                           const QString& hint) {
    auto* box = Make<TCheckBox>(parent, name, 24, top, 265, 17);
    box->SetCaption(caption);
    box->SetHint(hint);
    box->SetState(cbGrayed);
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

TRadioButton* MakeCacheMode(QWidget* parent, const char* name, int top, const QString& caption,
                            const QString& hint) {
    auto* button = Make<TRadioButton>(parent, name, 8, top, 233, 17);
    button->SetCaption(caption);
    button->SetHint(hint);
    return button;
}

} // namespace

// The control pointers have no initial value in the class, so none may be used before this has
// run; the constructor calls it first. Inside, a group box has to be made before the controls that
// take it as their parent.
void TfmMain::LoadFormDescription() {
    setObjectName("fmMain");
    SetCaption("Varnel v2.10");
    // Holds the outermost controls with a small margin: the groups on the right end at 305 and the
    // results box ends at 272 + 81 = 353.
    SetClientSize(312, 358);
    SetBorderStyle(bsDialog);
    SetPositionScreenCenter();
    InitVarnelResources();
    QIcon icon;
    // One icon with two sizes lets Qt take the picture that fits each place instead of scaling a
    // single one.
    icon.addFile(kWindowIcon32, QSize(32, 32));
    icon.addFile(kWindowIcon16, QSize(16, 16));
    setWindowIcon(icon);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(kTextHeightPx);
    setFont(tahoma);

    lTestFileSize = MakeClickableLabel(
        this, "lTestFileSize", 17, 20, 72, 13,
        "Size of testfile:", "click to toggle between free RAM / 3x RAM testfile size...");
    Label3 = MakeLabel(this, "Label3", 156, 20, 14, 13, "MB");
    lChunksize = MakeClickableLabel(
        this, "lChunksize", 40, 44, 49, 13,
        "Block size:", "click to cycle through default block sizes (default = 64KB)...");
    Label7 = MakeLabel(this, "Label7", 156, 44, 12, 13, "KB");

    cInfo = Make<TSpeedButton>(this, "cInfo", 0, 0, 25, 17);
    cInfo->SetCaption("info");
    cInfo->SetHint("About Varnel (F1)");
    cInfo->SetFlat(true);
    // A font set on the button itself wins over the one it inherits from the window, so only this
    // caption is smaller.
    QFont small("Tahoma");
    small.setPixelSize(9);
    cInfo->setFont(small);

    cRandomReadWrite = Make<TSpeedButton>(this, "cRandomReadWrite", 96, 64, 57, 21);
    cRandomReadWrite->SetCaption("read only");
    cRandomReadWrite->SetFlat(true);
    cRandomReadWrite->setCursor(Qt::PointingHandCursor);
    // A group of one that may also have no button down: the two settings together make this a
    // toggle. PhaseOptions reads its down state as randomReadWrite. The caption above is for the
    // raised state; FormCreate presses the button and runs its click handler.
    cRandomReadWrite->SetGroupIndex(1);
    cRandomReadWrite->SetAllowAllUp(true);

    Label1 = MakeLabel(this, "Label1", 24, 68, 65, 13, "Random test:");
    Label1->SetHint("Type of random access test...");
    // Has a hint but no click, so it keeps the arrow where the clickable labels show a hand.
    Label1->setCursor(Qt::ArrowCursor);

    cCacheGroup = Make<TGroupBox>(this, "cCacheGroup", 8, 96, 297, 105);
    cCacheGroup->SetCaption("Windows file cache");
    cCacheDisabled = MakeCacheMode(cCacheGroup, "cCacheDisabled", 16, "Disabled (default)",
                                   "Disable all caching of the testfile...");
    // PhaseOptions asks this button first, so as long as it is checked the mode is
    // CacheMode::Disabled, whatever the others show.
    cCacheDisabled->InitChecked(true);
    cCacheEnabled = MakeCacheMode(cCacheGroup, "cCacheEnabled", 32, "Enabled",
                                  "Enable caching of the testfile...");
    cFlushCache = MakeCacheOption(
        cCacheGroup, "cFlushCache", 48, "Flush cached writes to disk (but keep cache)",
        "Wait for further testing until the entire file has been written to disk...");
    cOptCache = MakeCacheOption(cCacheGroup, "cOptCache", 64,
                                "Optimize for sequential and random read/write",
                                "Set filecache to optimize for sequential and random access...");
    cCacheAsTemp = MakeCacheMode(cCacheGroup, "cCacheAsTemp", 80, "Cache as tempfile",
                                 "Treat testfile as a temp file...");

    cOk = Make<TButton>(this, "cOk", 8, 208, 57, 57);
    cOk->SetCaption("&Run");
    // Enter in a size field presses the dialog's default button, and the ampersand in the caption
    // gives it Alt+R.
    cOk->setDefault(true);
    cOk->SetShowHint(false);

    cTestMbs = MakeSizeField(this, "cTestMbs", 96, 16,
                             "Size of the test file in MB (between 10MB..100GB)");
    cChunkSize = MakeSizeField(this, "cChunkSize", 97, 40,
                               "default = 64KB; use the cluster size of the drive (4KB)");

    cTestResultBox = Make<TGroupBox>(this, "cTestResultBox", 8, 272, 297, 81);
    cTestResultBox->SetCaption("Test results");
    // The three captions' boxes all end at 89 (8 + 81, 10 + 79, 11 + 78), three pixels before the
    // fields at 92, and each starts two pixels below the top of its field. Move a field and its
    // label together.
    Label2 =
        MakeLabel(cTestResultBox, "Label2", 8, 18, 81, 13, "Sequential write:", Qt::AlignRight);
    Label4 =
        MakeLabel(cTestResultBox, "Label4", 10, 38, 79, 13, "Sequential read:", Qt::AlignRight);
    Label6 = MakeLabel(cTestResultBox, "Label6", 11, 59, 78, 13, "Random access:", Qt::AlignRight);

    // Made before the result fields so that a visible field covers it.
    cGauge = Make<TCGauge>(cTestResultBox, "cGauge", 68, 8, 129, 17);
    // Hidden explicitly, so it stays hidden when the window is shown. ShowPhaseBeginning has it
    // laid over the field of the phase that starts, and ShowPhaseEnd hides it again.
    cGauge->setVisible(false);
    cGauge->SetForeColor(clHotLight());
    cGauge->SetBackColor(clWindow());

    cWrites = MakeResultField(cTestResultBox, "cWrites", 16);
    cReads = MakeResultField(cTestResultBox, "cReads", 36);
    cRandom = MakeResultField(cTestResultBox, "cRandom", 57);

    cPath = Make<TRadioGroup>(this, "cPath", 184, 8, 121, 81);
    cPath->SetCaption("Path of testfile");
    cPath->SetItems({"Temp directory", "Application path", "User defined path"});
    // The choice has to stand before the constructor calls cPathClick, which sets the test path
    // with the temp directory selected.
    cPath->InitItemIndex(0);

    cMsg = Make<TListBox>(this, "cMsg", 68, 208, 237, 57);
    cMsg->SetItemHeight(13);
    cMsg->setFrameShape(QFrame::StyledPanel);

    // Each pair of arrows has the top and height of its size field and fills the gap between the
    // field, which ends at 133 or 134, and the unit label at 156.
    cSpinFileSize = Make<TCSpinButton>(this, "cSpinFileSize", 136, 16, 15, 21);
    cSpinBlockSize = Make<TCSpinButton>(this, "cSpinBlockSize", 136, 40, 15, 21);

    // Tab follows the control table: cTestMbs, cChunkSize, cPath, cOk, cTestResultBox,
    // cCacheGroup, cMsg. Qt orders focusable widgets, not group boxes, so the chain names what
    // inside each group can take the focus; a radio set is entered at its checked button, and
    // the result fields are no tab stops.
    std::vector<QWidget*> chain{cTestMbs, cChunkSize};
    // The radio group has its buttons only after SetItems, so the chain is built down here.
    for (int i = 0; i < cPath->Count(); ++i)
        chain.push_back(cPath->Item(i));
    chain.insert(chain.end(), {cOk, cWrites, cReads, cRandom, cCacheDisabled, cCacheEnabled,
                               cFlushCache, cOptCache, cCacheAsTemp, cMsg});
    // Each call puts the second widget right after the first, so the pairs must go in from front
    // to back; 15 widgets make 14 pairs.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // Receives the whole window, so it comes after the last control is made.
    NameForScreenReaders(*this);
}

// Has its place between LoadFormDescription and FinishCreate: earlier the controls do not exist,
// later FormCreate would miss OnCreate. It must run only once, as Qt calls a slot once for every
// connection made.
void TfmMain::BindEvents() {
    connect(this, &TForm::OnCreate, this, &TfmMain::FormCreate);
    // Connected before the constructor's own OnActivate handler, and Qt calls slots in the order
    // of connection: the focus is set before the leftover check is queued.
    connect(this, &TForm::OnActivate, this, &TfmMain::FormActivate);
    // FormCloseQuery answers through a bool reference, so it has to run while the signal is being
    // emitted. Sender and receiver are the same object, which makes the connection a direct one.
    connect(this, &TForm::OnCloseQuery, this, &TfmMain::FormCloseQuery);
    connect(cOk, &TButton::OnClick, this, &TfmMain::cOkClick);
    connect(lTestFileSize, &TLabel::OnClick, this, &TfmMain::lTestFileSizeClick);
    connect(lChunksize, &TLabel::OnClick, this, &TfmMain::lChunksizeClick);
    connect(cInfo, &TSpeedButton::OnClick, this, &TfmMain::cInfoClick);
    connect(cRandomReadWrite, &TSpeedButton::OnClick, this, &TfmMain::cRandomReadWriteClick);
    connect(cCacheDisabled, &TRadioButton::OnClick, this, &TfmMain::cCacheDisabledClick);
    connect(cCacheEnabled, &TRadioButton::OnClick, this, &TfmMain::cCacheEnabledClick);
    connect(cCacheAsTemp, &TRadioButton::OnClick, this, &TfmMain::cCacheAsTempClick);
    connect(cPath, &TRadioGroup::OnClick, this, &TfmMain::cPathClick);
    connect(cSpinFileSize, &TCSpinButton::OnUpClick, this, &TfmMain::cSpinFileSizeUpClick);
    connect(cSpinFileSize, &TCSpinButton::OnDownClick, this, &TfmMain::cSpinFileSizeDownClick);
    connect(cSpinBlockSize, &TCSpinButton::OnUpClick, this, &TfmMain::cSpinBlockSizeUpClick);
    connect(cSpinBlockSize, &TCSpinButton::OnDownClick, this, &TfmMain::cSpinBlockSizeDownClick);
    // Needs the finished controls, whose events it filters. The destructor deletes it by hand,
    // ahead of Qt's clean-up of children.
    resultsMenu_ = new TResultsMenu(*this);
    // F1 opens the about window, as help does on most desktops; not during a run, when "info"
    // is locked as well.
    auto* aboutKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    aboutKey->setObjectName(QStringLiteral("cAboutKey"));
    // The shortcut works only while this window is the active one, which is Qt's default, so F1 in
    // the chart's window does not come here.
    connect(aboutKey, &QShortcut::activated, this, [this] {
        if (cInfo->isEnabled()) cInfoClick(cInfo);
    });
}
