/*
 * Runs a drive profile from a window of its own and fills a table with the figures as they arrive.
 * StartClick checks size and room, moves a new TProfileWorker to thread_ and locks the main
 * window. The worker's signals come back queued, so the slots touch the widgets in the window's
 * own thread. ProfileEnded leads back to idle: it ends the thread, frees the worker, unlocks the
 * main window and stores record_, which copying, saving and the chart read. Stopping is a request
 * through worker_->Stop(), made by the button, by closing the window and by its destructor.
 */
#include "app/drive_profile_window.h"

#include "app/file_dialogs.h"
#include "app/profile_worker.h"
#include "app/results_file.h"
#include "app/results_folder.h"
#include "app/run_state.h"
#include "app/seconds_left.h"
#include "app/speed_chart.h"
#include "app/ufmMain.h"
#include "engine/decimal_text.h"
#include "engine/pre_run_checks.h"
#include "engine/profile_figures.h"
#include "engine/profile_run.h"
#include "engine/record_text.h"
#include "engine/test_directory.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The title, name and hint arrays below are indexed by the same row as kProfileFigures, so their
// entries must keep its order. This constant fixes their size: an entry too many does not compile,
// and one too few leaves a null pointer.
constexpr int kFigureRows = static_cast<int>(kProfileFigures.size());

// How a reader names each row: what the figure does and how many operations are in flight.
const std::array<const char*, kFigureRows> kRowTitles{"Sequential 1 MiB ×8", "Sequential 1 MiB ×1",
                                                      "Random 4 KiB ×32", "Random 4 KiB ×1"};
// Parts of the frames' object names: row 2 in the write column becomes cRnd4KQ32Write.
const std::array<const char*, kFigureRows> kRowNames{"Seq1MQ8", "Seq1MQ1", "Rnd4KQ32", "Rnd4KQ1"};
const std::array<const char*, kFigureRows> kRowHints{
    "Sequential, 1 MiB blocks, 8 operations in flight",
    "Sequential, 1 MiB blocks, one operation at a time",
    "Random positions, 4 KiB blocks, 32 operations in flight",
    "Random positions, 4 KiB blocks, one operation at a time"};

// Row and column meet in one flat index into cells_, row * 2 + column, so row 2 written is
// cells_[5]. BuildControls fills the array by this formula and CellOf looks cells up by it; the
// two must change together.
int ColumnOf(TransferKind transfer) {
    return transfer == TransferKind::Write ? 1 : 0;
}

QString ColumnTitle(int column) {
    return column == 0 ? QStringLiteral("Read") : QStringLiteral("Write");
}

QString Decimal(double value, int decimals) {
    return QString::fromStdString(FixedDecimal(value, decimals));
}

} // namespace

// The main window is the parent and so owns this one, while Qt::Window makes it a window of its
// own instead of a child drawn inside. thread_ is a child of this window and serves one profile
// after another; it is not started before StartClick.
TfmDriveProfile::TfmDriveProfile(TfmMain& main, TResultsFolder* folder)
    : QWidget(&main, Qt::Window), main_(main), folder_(folder), thread_(new QThread(this)) {
    setObjectName(QStringLiteral("fmDriveProfile"));
    setWindowTitle(QStringLiteral("Drive profile"));
    thread_->setObjectName(QStringLiteral("DriveProfileWorker"));
    // The controls come first, since the next two calls write to them. Those calls take over the
    // present folder and run state, as the signals connected below tell only of later changes.
    BuildControls();
    FollowTestFolder();
    MainWindowRunning(Running);
    connect(&main_, &TfmMain::TestFolderChanged, this, &TfmDriveProfile::FollowTestFolder);
    connect(&main_, &TfmMain::RunningChanged, this, &TfmDriveProfile::MainWindowRunning);
    // Closing the main window closes this one, which stops a profile that runs.
    connect(&main_, &QDialog::finished, this, &QWidget::close);
}

TfmDriveProfile::~TfmDriveProfile() {
    // Only when the program ends (the main window owns this one): the worker is asked to stop
    // and given a bounded while.
    StopAndWait();
}

// Called once, by the constructor. The order inside matters: ClearCells needs the frame and labels
// of each cell, and ShowIdle needs Start, the two settings and the three result buttons, so both
// are called after these exist. The widgets are owned through their Qt parents; the member
// pointers only refer to them.
void TfmDriveProfile::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    // What the profile will test, in reading order: folder, size, time per figure, Start.
    auto* settings = new QGridLayout;
    auto* lFolder = new QLabel(QStringLiteral("&Folder:"), this);
    cFolder = new QLineEdit(this);
    cFolder->setObjectName(QStringLiteral("cFolder"));
    cFolder->setReadOnly(true);
    cFolder->setAccessibleName(QStringLiteral("Folder"));
    cFolder->setToolTip(QStringLiteral("The folder the test file goes to: the main window's "
                                       "test folder"));
    lFolder->setBuddy(cFolder);

    auto* lSize = new QLabel(QStringLiteral("Test &size:"), this);
    cProfileSize = new QSpinBox(this);
    cProfileSize->setObjectName(QStringLiteral("cProfileSize"));
    cProfileSize->setSuffix(QStringLiteral(" MB"));
    // Any number of digits the user types stays as typed: a size beyond the folder's room is
    // refused in words beneath, never cut to another number by the field.
    cProfileSize->setRange(0, std::numeric_limits<int>::max());
    cProfileSize->setAccessibleName(QStringLiteral("Test size"));
    lSize->setBuddy(cProfileSize);
    cProfileSizeNote = new QLabel(this);
    cProfileSizeNote->setObjectName(QStringLiteral("cProfileSizeNote"));
    cProfileSizeNote->setWordWrap(true);
    cProfileSizeNote->setAccessibleName(QStringLiteral("Test size limit"));
    cProfileSizeNote->setToolTip(QStringLiteral("Why the test size cannot be used"));
    cProfileSizeNote->hide();
    // Connected once the note exists, because CheckProfileSize writes to it. From then on the
    // refusal appears and goes as the user types.
    connect(cProfileSize, &QSpinBox::valueChanged, this, &TfmDriveProfile::CheckProfileSize);

    auto* lSeconds = new QLabel(QStringLiteral("&Time per figure:"), this);
    cFigureSeconds = new QDoubleSpinBox(this);
    cFigureSeconds->setObjectName(QStringLiteral("cFigureSeconds"));
    // Decimals before the range, and the range before the value: the box rounds its limits to its
    // decimals and cuts a value to the range it has at that moment.
    cFigureSeconds->setDecimals(1);
    cFigureSeconds->setSingleStep(1.0);
    cFigureSeconds->setRange(kShortestFigureSeconds, kLongestFigureSeconds);
    cFigureSeconds->setValue(kProfileSecondsDefault);
    cFigureSeconds->setSuffix(QStringLiteral(" s"));
    cFigureSeconds->setAccessibleName(QStringLiteral("Time per figure"));
    cFigureSeconds->setToolTip(QStringLiteral("How long each of the eight figures is measured"));
    lSeconds->setBuddy(cFigureSeconds);

    cStart = new QPushButton(QStringLiteral("Start"), this);
    cStart->setObjectName(QStringLiteral("cStart"));
    cStart->setAccessibleName(QStringLiteral("Start"));
    cStart->setToolTip(QStringLiteral("Writes the test file, measures the eight figures and "
                                      "deletes the file; while it runs, stops the profile"));
    connect(cStart, &QPushButton::clicked, this, &TfmDriveProfile::StartClick);

    settings->addWidget(lFolder, 0, 0);
    settings->addWidget(cFolder, 0, 1, 1, 3);
    settings->addWidget(lSize, 1, 0);
    settings->addWidget(cProfileSize, 1, 1);
    settings->addWidget(lSeconds, 1, 2);
    settings->addWidget(cFigureSeconds, 1, 3);
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);
    auto* startRow = new QHBoxLayout;
    startRow->addLayout(settings, 1);
    startRow->addWidget(cStart, 0, Qt::AlignBottom);
    layout->addLayout(startRow);
    layout->addWidget(cProfileSizeNote);

    cProgress = new QProgressBar(this);
    cProgress->setObjectName(QStringLiteral("cProgress"));
    // The scale is the worker's permille, which ShowProgress passes on unchanged. A %p in the
    // format still gives per cent: 437 of 1000 reads 43.
    cProgress->setRange(0, 1000);
    cProgress->setValue(0);
    cProgress->setTextVisible(true);
    cProgress->setFormat(QString());
    cProgress->setAccessibleName(QStringLiteral("Progress"));
    cProgress->setToolTip(QStringLiteral("The figure being measured and the time it has left"));
    layout->addWidget(cProgress);

    // The table: one row per figure, read and write side by side.
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(12);
    table->setVerticalSpacing(6);
    QFont columnFont = font();
    columnFont.setBold(true);
    for (int column = 0; column < 2; ++column) {
        auto* title = new QLabel(ColumnTitle(column), this);
        title->setFont(columnFont);
        title->setAlignment(Qt::AlignCenter);
        table->addWidget(title, 0, column + 1);
    }
    // Both sizes derive from the window's font: at 10 points a rate is drawn at 16 and its detail
    // line at 8.5.
    QFont rateFont = font();
    rateFont.setPointSizeF(rateFont.pointSizeF() * 1.6);
    rateFont.setBold(true);
    QFont detailFont = font();
    detailFont.setPointSizeF(detailFont.pointSizeF() * 0.85);
    for (int row = 0; row < kFigureRows; ++row) {
        auto* title = new QLabel(QString::fromUtf8(kRowTitles[row]), this);
        title->setFont(columnFont);
        table->addWidget(title, row + 1, 0);
        for (int column = 0; column < 2; ++column) {
            // A reference, not a copy: the pointers and the hint set below must land in cells_,
            // where ShowFigure and ClearCells use them.
            Cell& cell = cells_[static_cast<std::size_t>(row * 2 + column)];
            auto* frame = new QFrame(this);
            frame->setObjectName(QStringLiteral("c%1%2").arg(QString::fromLatin1(kRowNames[row]),
                                                             ColumnTitle(column)));
            frame->setFrameShape(QFrame::StyledPanel);
            // Reachable with Tab, so that a screen reader reads each figure in turn.
            frame->setFocusPolicy(Qt::TabFocus);
            frame->setAccessibleName(QStringLiteral("%1 %2").arg(QString::fromUtf8(kRowTitles[row]),
                                                                 ColumnTitle(column).toLower()));
            auto* box = new QVBoxLayout(frame);
            box->setContentsMargins(10, 6, 10, 6);
            box->setSpacing(0);
            cell.frame = frame;
            // Kept apart from the tool tip, because ShowFigure adds an error or a verdict to the
            // tip and ClearCells puts this plain text back before the next profile.
            cell.hint =
                QStringLiteral("%1, %2: MB/s, and beneath it operations per second and "
                               "the latency 99.9 % of operations stayed under")
                    .arg(QString::fromLatin1(kRowHints[row]), ColumnTitle(column).toLower());
            cell.rate = new QLabel(frame);
            cell.rate->setFont(rateFont);
            cell.rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell.detail = new QLabel(frame);
            cell.detail->setFont(detailFont);
            cell.detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Wide enough for a fast disk's figures from the start: the table does not shift
            // as the cells fill.
            cell.rate->setMinimumWidth(
                QFontMetrics(rateFont).horizontalAdvance(QStringLiteral("99999.9 MB/s")));
            cell.detail->setMinimumWidth(
                QFontMetrics(detailFont)
                    .horizontalAdvance(QStringLiteral("999999 IOPS · p99.9 999 ms · cache")));
            box->addWidget(cell.rate);
            box->addWidget(cell.detail);
            table->addWidget(frame, row + 1, column + 1);
        }
    }
    table->setColumnStretch(1, 1);
    table->setColumnStretch(2, 1);
    layout->addLayout(table);
    ClearCells();

    cStatus = new QLabel(this);
    cStatus->setObjectName(QStringLiteral("cStatus"));
    cStatus->setWordWrap(true);
    cStatus->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    cStatus->setAccessibleName(QStringLiteral("Status"));
    layout->addWidget(cStatus);

    auto* buttons = new QHBoxLayout;
    cCopyResults = new QPushButton(QStringLiteral("Copy results"), this);
    cCopyResults->setObjectName(QStringLiteral("cCopyResults"));
    cCopyResults->setToolTip(QStringLiteral("Copies the profile as text, as varnel-cli profile "
                                            "prints it"));
    cSaveResults = new QPushButton(QStringLiteral("Save results…"), this);
    cSaveResults->setObjectName(QStringLiteral("cSaveResults"));
    cSaveResults->setToolTip(QStringLiteral("Saves the profile's record as JSON or as text"));
    cSpeedChart = new QPushButton(QStringLiteral("Speed over time…"), this);
    cSpeedChart->setObjectName(QStringLiteral("cSpeedChart"));
    cSpeedChart->setToolTip(QStringLiteral("Draws each figure's MB/s against seconds"));
    for (QPushButton* button : {cCopyResults, cSaveResults, cSpeedChart}) {
        // The accessible name is the caption without its ellipsis, U+2026. text() returns a copy,
        // so the caption itself keeps it.
        button->setAccessibleName(button->text().remove(QChar(0x2026)));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(cCopyResults, &QPushButton::clicked, this, &TfmDriveProfile::CopyResultsClick);
    connect(cSaveResults, &QPushButton::clicked, this, &TfmDriveProfile::SaveResultsClick);
    connect(cSpeedChart, &QPushButton::clicked, this, &TfmDriveProfile::SpeedChartClick);

    // Tab in reading order: the settings, Start, the progress, the table row by row, the results.
    QList<QWidget*> order{cFolder, cProfileSize, cFigureSeconds, cStart};
    for (const Cell& cell : cells_)
        order.append(cell.frame);
    order.append({cCopyResults, cSaveResults, cSpeedChart});
    // setTabOrder puts its second widget right after its first, so the chain has to be joined from
    // front to back. It starts at 1 because each step looks one entry back.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A plain QWidget does not close on Escape as a QDialog does. Closing this way passes through
    // closeEvent, so Escape also stops a profile that runs.
    auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    ShowIdle();
}

// Runs at construction, whenever the main window's test folder changes and again at Start, because
// free space can change while the window is open. Only the text shown is converted from the local
// 8-bit encoding; the folder is examined under TestPath as it stands.
void TfmDriveProfile::FollowTestFolder() {
    const QString folder = QString::fromLocal8Bit(main_.TestPath);
    cFolder->setText(folder);
    // Shows the beginning of a path longer than the field; setText leaves the cursor, and so the
    // view, at the end.
    cFolder->setCursorPosition(0);
    sizeLimit_ = ProfileSizeLimitIn(ExamineDirectory(main_.TestPath));
    // If mostMB is below leastMB, the larger of the two is shown as the upper limit, so that the
    // range does not read backwards.
    cProfileSize->setToolTip(
        QStringLiteral("The test file's size in MB, written in full before the figures: "
                       "%1 to %2 MB%3")
            .arg(sizeLimit_.leastMB)
            .arg(std::max(sizeLimit_.mostMB, sizeLimit_.leastMB))
            .arg(sizeLimit_.byFreeSpace ? QStringLiteral(", the folder's free space") : QString()));
    // The default goes in once; later changes of folder leave the user's number alone, even where
    // it no longer fits. The upper bound is raised to at least leastMB, since std::clamp is
    // undefined when its bounds cross: with limits of 64 and 10 the field would get 64, and
    // CheckProfileSize then judges it.
    if (!sizeSet_) {
        sizeSet_ = true;
        cProfileSize->setValue(static_cast<int>(
            std::clamp<std::int64_t>(kProfileSizeMBDefault, sizeLimit_.leastMB,
                                     std::max(sizeLimit_.leastMB, sizeLimit_.mostMB))));
    }
    // Called here as well, because an unchanged value sends no valueChanged although the new
    // folder may refuse it.
    CheckProfileSize();
}

// True when the size can be used, which ProfileSizeRefusal tells by an empty text. The refusal
// goes to the note and to the field's accessible description, and an empty one clears both.
// StartClick needs the result; the valueChanged connection needs only these side effects.
bool TfmDriveProfile::CheckProfileSize() {
    const QString refusal = ProfileSizeRefusal(cProfileSize->value(), sizeLimit_, cFolder->text());
    cProfileSizeNote->setText(refusal);
    cProfileSizeNote->setVisible(!refusal.isEmpty());
    cProfileSize->setAccessibleDescription(refusal);
    return refusal.isEmpty();
}

// During a profile cStart is the Stop button, and the main window's state must leave it alone: it
// would otherwise block stopping, or enable the button again after Stop was pressed.
void TfmDriveProfile::MainWindowRunning(bool running) {
    if (!Profiling()) cStart->setEnabled(!running);
    cStart->setToolTip(running ? QStringLiteral("The main window runs a test: one test on a "
                                                "disk at a time")
                               : QStringLiteral("Writes the test file, measures the eight "
                                                "figures and deletes the file; while it runs, "
                                                "stops the profile"));
}

// The state between profiles, set at the end of BuildControls and by ProfileEnded. Start depends
// on Running and the result buttons on record_, so a new record must be stored before this is
// called.
void TfmDriveProfile::ShowIdle() {
    cStart->setText(QStringLiteral("Start"));
    cStart->setAccessibleName(QStringLiteral("Start"));
    cStart->setEnabled(!Running);
    cProfileSize->setEnabled(true);
    cFigureSeconds->setEnabled(true);
    const bool ready = record_.has_value();
    for (QPushButton* button : {cCopyResults, cSaveResults, cSpeedChart})
        button->setEnabled(ready);
}

// Also drops the tips and descriptions of the last profile, so that an old error or verdict does
// not stay beside new figures.
void TfmDriveProfile::ClearCells() {
    for (Cell& cell : cells_) {
        cell.rate->setText(QStringLiteral("–"));
        cell.detail->setText(QString());
        cell.frame->setToolTip(cell.hint);
        cell.frame->setAccessibleDescription(QString());
    }
}

// Compares access, block size and depth together, because rows share single values: two are
// sequential and two have a depth of 1. Random 4 KiB at depth 32, written, is row 2 and gives
// cells_[5]. A figure that matches no row gives nullptr, which ShowFigure ignores. The pointer
// leads into cells_ and must not be freed.
TfmDriveProfile::Cell* TfmDriveProfile::CellOf(const ProfileFigureRecord& figure) {
    for (int row = 0; row < kFigureRows; ++row) {
        const ProfileFigure& known = kProfileFigures[static_cast<std::size_t>(row)];
        if (known.access == figure.figure.access &&
            known.blockSizeKB == figure.figure.blockSizeKB && known.depth == figure.figure.depth)
            return &cells_[static_cast<std::size_t>(row * 2 + ColumnOf(figure.transfer))];
    }
    return nullptr;
}

void TfmDriveProfile::ShowFigure(const ProfileFigureRecord& figure) {
    Cell* cell = CellOf(figure);
    if (!cell) return;
    const PhaseRecord& result = figure.result;
    // Past this test the phase ended Done and mbPerSecond holds a value, so it can be read below
    // without asking again. Other figures show a dash, with "stopped" for an aborted phase and
    // "failed" for the rest; the tip gives the error or, without one, the result's line.
    if (result.end != PhaseEnd::Done || !result.mbPerSecond) {
        cell->rate->setText(QStringLiteral("–"));
        cell->detail->setText(result.end == PhaseEnd::Aborted ? QStringLiteral("stopped")
                                                              : QStringLiteral("failed"));
        cell->frame->setToolTip(
            cell->hint + "\n" +
            QString::fromStdString(result.error.empty() ? result.line : result.error));
        cell->frame->setAccessibleDescription(cell->detail->text());
        return;
    }
    cell->rate->setText(QStringLiteral("%1 MB/s").arg(Decimal(*result.mbPerSecond, 1)));
    // Operations per second can be missing although the rate is there; a dash then keeps its place
    // in the line.
    QString detail = QStringLiteral("%1 IOPS").arg(
        result.operationsPerSecond ? Decimal(*result.operationsPerSecond, 0) : QStringLiteral("-"));
    // Too few operations for a p99.9: "-", and the count that says why.
    if (result.latency)
        detail +=
            QStringLiteral(" · p99.9 %1")
                .arg(QString::fromStdString(
                    result.latency->p999Us ? DurationText(*result.latency->p999Us)
                                           : "- (" + OperationsText(result.latency->count) + ")"));
    // A figure the disk did not carry says so in the cell and, in a sentence, in its hint, as the
    // main window's result fields do.
    QString hint = cell->hint;
    // A missing verdict adds nothing, just as Verdict::Disk does.
    if (result.verdict && *result.verdict != Verdict::Disk) {
        detail += QStringLiteral(" · %1").arg(QString::fromLatin1(VerdictName(*result.verdict)));
        hint += "\n" + QString::fromStdString(result.verdictText);
    }
    cell->detail->setText(detail);
    cell->frame->setToolTip(hint);
    cell->frame->setAccessibleDescription(cell->rate->text() + ", " + detail);
}

// One button with two meanings, so Profiling() is asked before anything else. The way to a start
// then passes Running, the size and the room in turn, and each refusal returns before a worker is
// made or the main window is locked.
void TfmDriveProfile::StartClick() {
    if (Profiling()) {
        // Stop: the worker sees the request within a fraction of a second and ends.
        worker_->Stop();
        // Stays off until ProfileEnded calls ShowIdle, which turns the button back into Start. The
        // profile is not over yet, and a new one must not begin before its worker is gone.
        cStart->setEnabled(false);
        cStatus->setText(QStringLiteral("Stopping…"));
        return;
    }
    // One test on a disk at a time.
    if (Running) return;
    // Renews sizeLimit_, so that CheckProfileSize judges by the free space of this moment and not
    // by that of the last folder change.
    FollowTestFolder();
    // The note beneath the field says why; the size stays as the user typed it.
    if (!CheckProfileSize()) {
        cProfileSize->setFocus();
        cProfileSize->selectAll();
        return;
    }
    const std::int32_t sizeMB = cProfileSize->value();
    const DirectoryFacts facts = ExamineDirectory(main_.TestPath);
    // The room check borrows PlanRun, with the profile's size and blocks of 1024 KB. Without a
    // plan there is nothing to compare with the folder's facts, and the check is passed over.
    RunSettings asRun;
    asRun.testSizeMB = sizeMB;
    asRun.blockSizeKB = 1024;
    if (const std::optional<RunPlan> plan = PlanRun(asRun)) {
        if (const std::optional<RoomShortage> shortage = FindRoomShortage(facts, *plan)) {
            QMessageBox::warning(this, windowTitle(), QString::fromLatin1(kRoomShortageText),
                                 QMessageBox::Ok);
            cStatus->setText(QString::fromStdString(RoomShortageDetail(*shortage, main_.TestPath)));
            return;
        }
    }

    ProfileSettings settings;
    settings.sizeMB = sizeMB;
    // Seconds with one decimal become whole milliseconds, 2.5 giving 2500. lround takes the
    // nearest, since most decimals have no exact binary form and a plain cast would cut downwards.
    settings.figureMs = static_cast<std::uint32_t>(std::lround(cFigureSeconds->value() * 1000));
    settings.cacheMode = CacheMode::Disabled;
    // Each profile gets a new worker with its own copy of the path. It is given no Qt parent,
    // because an object with a parent cannot be moved to another thread; worker_ owns it instead.
    worker_ = std::make_unique<TProfileWorker>(std::string(main_.TestPath), settings);
    // Moved before the thread starts, so that started calls Run in that thread and the worker's
    // signals are queued back to this window. The connections vanish with the worker, so the next
    // start reaches only the next worker.
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::started, worker_.get(), &TProfileWorker::Run);
    connect(worker_.get(), &TProfileWorker::Filling, this, &TfmDriveProfile::ShowFilling);
    connect(worker_.get(), &TProfileWorker::FigureStarting, this,
            &TfmDriveProfile::ShowFigureStarting);
    connect(worker_.get(), &TProfileWorker::Progress, this, &TfmDriveProfile::ShowProgress);
    connect(worker_.get(), &TProfileWorker::FigureFinished, this, &TfmDriveProfile::ShowFigure);
    connect(worker_.get(), &TProfileWorker::Finished, this, &TfmDriveProfile::ProfileEnded);

    ClearCells();
    cStatus->setText(QString());
    cProgress->setValue(0);
    cProgress->setFormat(QStringLiteral("Starting…"));
    cStart->setText(QStringLiteral("Stop"));
    cStart->setAccessibleName(QStringLiteral("Stop"));
    cStart->setEnabled(true);
    cProfileSize->setEnabled(false);
    cFigureSeconds->setEnabled(false);
    for (QPushButton* button : {cCopyResults, cSaveResults, cSpeedChart})
        button->setEnabled(false);
    // The main window is locked before the thread starts, so that it cannot begin a test of its
    // own beside the profile.
    main_.LockForProfile(true);
    thread_->start();
}

// A file of 1073741824 bytes is announced as 1024 MB. ShowProgress recognises this step by
// "Writing" at the start of stepName_, so the wording here and the test there must agree.
void TfmDriveProfile::ShowFilling(quint64 fileBytes) {
    stepName_ = QStringLiteral("Writing the %1 MB test file").arg(fileBytes / 1048576);
    cProgress->setFormat(stepName_ + QStringLiteral("  %p%"));
}

// index counts from 0 and the reader from 1: index 2 with a count of 8 reads "(3 of 8)". The bar
// starts over for each figure.
void TfmDriveProfile::ShowFigureStarting(const QString& name, int index, int count) {
    stepName_ = QStringLiteral("%1 (%2 of %3)").arg(name).arg(index + 1).arg(count);
    cProgress->setValue(0);
    cProgress->setFormat(stepName_);
}

// While the file is being written, a leftMs of 0 keeps ShowFilling's format with its per cent; a
// time above 0 replaces it. For a figure the time left is shown even at 0.
void TfmDriveProfile::ShowProgress(int permille, quint32 leftMs) {
    cProgress->setValue(permille);
    if (leftMs > 0 || !stepName_.startsWith(QStringLiteral("Writing")))
        cProgress->setFormat(stepName_ + QStringLiteral(", ") + SecondsLeftText(leftMs));
}

// The end of a complete, a stopped and a failed profile alike. A failure text takes precedence
// over whatever the record holds.
void TfmDriveProfile::ProfileEnded(const RunRecord& record, const QString& failure) {
    // The worker has emitted its last signal: its thread ends at once.
    thread_->quit();
    // The worker lives in this thread, so the thread must have ended before the worker is freed.
    // The main window is unlocked after both, so that a new test does not meet the old worker.
    thread_->wait();
    worker_.reset();
    main_.LockForProfile(false);
    // Kept after a stop or a failure too, so that the figures measured until then can be copied,
    // saved and drawn.
    record_ = record;
    // The count is compared as well, since all_of is true for an empty list: a profile stopped
    // before its first figure would otherwise pass as done.
    const bool complete = record.figures.size() == ProfileSteps().size() &&
                          std::all_of(record.figures.begin(), record.figures.end(),
                                      [](const ProfileFigureRecord& figure) {
                                          return figure.result.end == PhaseEnd::Done;
                                      });
    if (!failure.isEmpty()) {
        cStatus->setText(failure);
        cProgress->setFormat(QStringLiteral("Failed"));
    } else if (complete) {
        cStatus->setText(QStringLiteral("Done!"));
        cProgress->setValue(cProgress->maximum());
        cProgress->setFormat(QStringLiteral("Done"));
    } else {
        cStatus->setText(QStringLiteral("Profile stopped."));
        cProgress->setFormat(QStringLiteral("Stopped"));
    }
    ShowIdle();
    // An open chart follows the profile, as the main window's follows its runs.
    if (speedChart_) speedChart_->ShowRecord(*record_);
}

void TfmDriveProfile::CopyResultsClick() {
    if (!record_ || Profiling()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(RecordText(*record_)));
}

void TfmDriveProfile::SaveResultsClick() {
    if (!record_ || Profiling()) return;
    // Copied before the question is put, so that the proposed name and the saved contents come
    // from the same profile even if record_ is replaced meanwhile.
    const RunRecord record = *record_;
    const QString start = folder_ ? folder_->Start() : ResultsFolder();
    // Turning varnel- into varnel-profile- tells a profile's file from a run's. An empty path
    // means that no file was chosen, and the slot ends without a message.
    const QString path = AskSaveFileName(
        this, QStringLiteral("dlgSaveProfile"), QStringLiteral("Save results"),
        start + "/" + DefaultResultsFileName(record).replace("varnel-", "varnel-profile-"),
        {QStringLiteral("Varnel run record (*.json)"), QStringLiteral("Text (*.txt)")});
    if (path.isEmpty()) return;
    if (folder_) folder_->Used(path);
    QString error;
    if (SaveResultsFile(record, path, &error)) return;
    QMessageBox::warning(this, QStringLiteral("Save results"),
                         QStringLiteral("Could not write %1: %2.").arg(path, error));
}

void TfmDriveProfile::SpeedChartClick() {
    if (!record_ || Profiling()) return;
    // The window's own chart: closed and reopened as the same, its saved runs kept.
    if (!speedChart_) {
        // Made on first use and owned by this window. SetRunGoing is called once by hand, because
        // RunningChanged tells only of changes after the connection.
        speedChart_ = new TfmSpeedChart(this, folder_);
        speedChart_->setObjectName(QStringLiteral("fmProfileSpeedChart"));
        speedChart_->setWindowTitle(QStringLiteral("Drive profile: Speed over time"));
        connect(&main_, &TfmMain::RunningChanged, speedChart_, &TfmSpeedChart::SetRunGoing);
        speedChart_->SetRunGoing(Running);
    }
    // Done on each click, so that a chart closed earlier shows the present record before it comes
    // to the front.
    speedChart_->ShowRecord(*record_);
    speedChart_->show();
    speedChart_->raise();
    speedChart_->activateWindow();
}

// Nothing here has the window deleted on closing: it is only hidden and can still receive
// Finished, upon which ProfileEnded frees the worker and unlocks the main window.
void TfmDriveProfile::closeEvent(QCloseEvent* event) {
    // The profile ends with the window. The window does not wait for it: the worker stops within
    // a fraction of a second, deletes its file and reports its end as always, and the main
    // window stays locked until then. A device that stops answering never freezes the window.
    if (worker_) {
        worker_->Stop();
        cStatus->setText(QStringLiteral("Stopping…"));
    }
    QWidget::closeEvent(event);
}

// Meant for the destructor: while it waits, no event loop of this window delivers Finished, so
// ProfileEnded does not run and the clean-up is done here. quit takes effect once Run has returned
// to the thread's event loop. If the thread ends in time, worker_ frees the worker, and the thread
// goes with its parent window.
void TfmDriveProfile::StopAndWait() {
    if (!worker_) return;
    worker_->Stop();
    thread_->quit();
    // The program is ending: the worker has a while to delete its file. One that a device keeps
    // from ending is left to finish on its own rather than destroyed while it runs.
    if (thread_->wait(QDeadlineTimer(kLastWaitMs))) return;
    // The window deletes its children, and Qt aborts the program when a QThread is destroyed while
    // it runs, so the thread is cut loose first.
    thread_->setParent(nullptr);
    // release() gives up ownership without destroying the worker, which may still be inside Run
    // when this window is gone. From here on the two finished connections free the worker and the
    // thread.
    TProfileWorker* worker = worker_.release();
    connect(thread_, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
}
