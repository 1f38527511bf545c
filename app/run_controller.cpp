// The Run/Abort button: one run of the three timed phases, from the settings in the window to the
// result lines, with the test file deleted at its end on every path.
#include "app/ufmMain.h"
#include "engine/generator.h"
#include "engine/result_lines.h"
#include "engine/run_state.h"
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

void TfmMain::StartRun() {
    Running = true;
    cOk->SetCaption("Abort");
    EnableSettings(false);
    if (const std::optional<RunPlan> plan = TakeRunPlan(); plan && TestDirectoryCanHold(*plan))
        RunWithBuffers(*plan);
    ShowIdle();
}

// The plan of this run from the settings, checked; nullopt (after a message box) when it cannot
// be run.
std::optional<RunPlan> TfmMain::TakeRunPlan() {
    RunSettings settings = PhaseOptions();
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

void TfmMain::RunWithBuffers(const RunPlan& plan) {
    Application->ProcessMessages();
    cMsg->Clear();
    AddMessage("initializing buffer...");
    for (TEdit* field : {cWrites, cReads, cRandom})
        field->SetText("Pending...");

    TestRun run(plan);
    if (!run.PrepareBuffer()) {
        Application->MessageBox("Not enough memory", Application->Title(), MB_OK);
        return;
    }
    run.CreateTestFile(TestPath);
    testFileError_ = run.CreationError();

    if (RunTimedPhases(run.FileName(), run.Buffer(), plan)) {
        AddMessage("Done!");
    } else {
        AddMessage("Aborted...");
        Sleep(250);
        Application->ProcessMessages();
    }
    run.End();
}

// The three phases in turn; false as soon as one of them ends without a time.
bool TfmMain::RunTimedPhases(const char* fileName, char* buffer, const RunPlan& plan) {
    AddMessage(QString::asprintf("Sequential write of %d blocks of %dKB...", plan.blockCount,
                                 plan.blockSizeKB));
    if (!TimePhase(cWrites, &TfmMain::WriteTest, SequentialResultLine, false, fileName, buffer,
                   plan))
        return false;

    AddMessage(QString::asprintf("Sequential read of %d blocks of %dKB", plan.blockCount,
                                 plan.blockSizeKB));
    if (!TimePhase(cReads, &TfmMain::ReadTest, SequentialResultLine, true, fileName, buffer, plan))
        return false;

    AddMessage(QString::asprintf("Random %s of %d blocks of %dKB",
                                 cRandomReadWrite->Down() ? "read/write" : "read",
                                 plan.randomLineBlockCount, plan.blockSizeKB));
    if (!TimePhase(cRandom, &TfmMain::RandomTest, RandomResultLine, true, fileName, buffer, plan))
        return false;
    Application->ProcessMessages();
    return true;
}

// Runs one phase with the gauge over its field; its time becomes the field's result line.
bool TfmMain::TimePhase(TEdit* field, PhaseTest test, ResultLine resultLine, bool pumpFirst,
                        const char* fileName, char* buffer, const RunPlan& plan) {
    LayGaugeOver(field);
    if (pumpFirst) Application->ProcessMessages();
    const PhaseOutcome outcome =
        (this->*test)(fileName, buffer, plan.blockSizeBytes, plan.testSizeKB);
    field->SetVisible(true);
    cGauge->SetVisible(false);
    if (!outcome.Done()) {
        field->SetText("Aborted...");
        return false;
    }
    field->SetText(resultLine(outcome.elapsedMs, plan.testSizeKB));
    return true;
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
}
