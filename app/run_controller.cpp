// The Run/Abort button: one run of the three timed phases, from the settings in the window to the
// result lines, with the test file deleted at its end on every path.
#include "app/run_state.h"
#include "app/ufmMain.h"
#include "app/window_progress.h"
#include "engine/record_facts.h"
#include "engine/test_run.h"
#include "platform/system_api.h"
#include "toolkit/application.h"
#include "toolkit/conversions.h"

#include <QScopeGuard>

bool Running = false;

void TfmMain::cOkClick(TObject*) {
    if (!Running && abortRequested_) {
        // A further press while an aborted run winds down (a double click on Abort) does nothing:
        // a run started here would be nested in the one the user has just stopped.
        return;
    }
    // One test on a disk at a time: the drive profile runs.
    if (!Running && profileRunning_) return;
    // A run started here takes back its abort request only at the end of this activation, so
    // that presses that came before it was idle, dispatched by the pumping below, do nothing too.
    const bool startsRun = !Running;
    const auto requestEnds = qScopeGuard([this, startsRun] {
        if (startsRun) abortRequested_ = false;
    });
    if (Running) {
        // Abort: the run in progress sees the flag after its current block and winds down.
        cOk->SetEnabled(false);
        Running = false;
        abortRequested_ = true;
    } else {
        StartRun();
    }
    cOk->SetEnabled(true);
    Application->ProcessMessages();
}

void TfmMain::EnableSettings(bool enabled) {
    cTestMbs->SetEnabled(enabled);
    cSpinFileSize->SetEnabled(enabled);
    cChunkSize->SetEnabled(enabled);
    cSpinBlockSize->SetEnabled(enabled);
    cPath->SetEnabled(enabled);
    cCacheGroup->SetEnabled(enabled);
    cInfo->SetEnabled(enabled);
}

void TfmMain::LockForProfile(bool locked) {
    profileRunning_ = locked;
    for (QWidget* control : std::initializer_list<QWidget*>{cOk, cTestMbs, cSpinFileSize, cPath})
        control->setEnabled(!locked);
}

void TfmMain::StartRun() {
    Running = true;
    emit RunningChanged(true);
    cOk->SetCaption("Abort");
    EnableSettings(false);
    RunSettings settings;
    if (const std::optional<RunPlan> plan = TakeRunPlan(settings);
        plan && TestDirectoryCanHold(*plan))
        RunWithBuffers(*plan, settings);
    ShowIdle();
}

// The plan of this run from the settings, checked; nullopt (after a message box) when it cannot
// be run.
std::optional<RunPlan> TfmMain::TakeRunPlan(RunSettings& settings) {
    settings = PhaseOptions();
    try {
        TestMBsWarning();
        settings.testSizeMB = StrToInt(cTestMbs->Text());
        settings.blockSizeKB = StrToInt(cChunkSize->Text());
    } catch (const Exception& error) {
        Application->MessageBox(error.Message() + ".", Application->Title(), MB_OK,
                                "Type whole numbers into both size fields.");
        return std::nullopt;
    }
    switch (CheckSizes(settings.testSizeMB, settings.blockSizeKB)) {
    case PlanRefusal::BlockTooSmall:
        Application->MessageBox("The block size must be at least 1 KB.", Application->Title(),
                                MB_OK);
        return std::nullopt;
    case PlanRefusal::TestTooLarge:
    case PlanRefusal::BlockTooLarge:
        Application->MessageBox("The sizes are larger than a test can handle.",
                                Application->Title(), MB_OK,
                                QString("The test file can have at most %1 MB, a block at most "
                                        "%2 KB.")
                                    .arg(kLargestTestSizeMB)
                                    .arg(kLargestBlockSizeKB));
        return std::nullopt;
    case PlanRefusal::None:
        break;
    }
    std::optional<RunPlan> plan = PlanRun(settings);
    // A block larger than the file: the file became one block and a megabyte.
    if (plan && plan->TestSizeRaised(settings.testSizeMB))
        cTestMbs->SetText(QString::number(plan->testSizeKB / 1024));
    return plan;
}

void TfmMain::RunWithBuffers(const RunPlan& plan, const RunSettings& settings) {
    Application->ProcessMessages();
    cMsg->Clear();
    AddMessage("initializing buffer...");
    for (TEdit* field : {cWrites, cReads, cRandom})
        field->SetText("Pending...");

    RunRecord record = StartRecord(settings, 1);
    TestRun run(plan, clock_);
    if (!run.PrepareBuffer()) {
        Application->MessageBox("Not enough memory", Application->Title(), MB_OK);
        return;
    }
    run.CreateTestFile(TestPath);
    // The window's Running, cleared by Abort or a close request, becomes the run's stop request.
    WindowProgress face(*this, run.Stop());
    record.storage = run.Storage();
    record.runs.push_back(run.RunPhases(face));
    // The record says what the random phase did, not what the button said at the start.
    record.settings.randomReadWrite = run.RandomReadWrite();
    EndRecord(record);
    const bool complete = record.runs.back().Complete();
    KeepRecord(std::move(record));
    if (complete) {
        Application->ProcessMessages();
        AddMessage("Done!");
    } else {
        AddMessage("Aborted...");
        Sleep(250);
        Application->ProcessMessages();
    }
    run.End();
}

// The last run's record is the one kept, aborted or not: Copy and Save results give what the
// window shows, never an earlier run as if it were this one.
void TfmMain::KeepRecord(RunRecord record) {
    record_ = std::move(record);
    emit RunRecorded();
}

void TfmMain::LayGaugeOver(TEdit* field) {
    cGauge->SetLeft(field->Left());
    cGauge->SetWidth(field->Width());
    field->SetVisible(false);
    field->SetShowHint(false);
    cGauge->SetVisible(true);
    cGauge->SetTop(field->Top());
    cTestResultBox->Update();
}

void TfmMain::ShowIdle() {
    cGauge->SetVisible(false);
    for (TEdit* field : {cWrites, cReads, cRandom})
        field->SetVisible(true);
    EnableSettings(true);
    cOk->SetCaption("Run");
    Running = false;
    cOk->SetFocus();
    emit RunningChanged(false);
}
