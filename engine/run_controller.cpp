// The Run/Abort button: one run of the three timed phases, from the settings in the window to the
// result lines, with the test file deleted at its end on every path.
#include "app/ufmMain.h"
#include "engine/generator.h"
#include "engine/result_lines.h"
#include "engine/run_state.h"
#include "engine/test_file.h"
#include "platform/aligned_buffer.h"
#include "platform/system_api.h"
#include "toolkit/application.h"
#include "toolkit/conversions.h"

#include <limits>

bool Running = false;

void TfmMain::cOkClick(TObject*) {
    if (Running) {
        // Abort: the run in progress sees the flag after its current block and winds down.
        cOk->SetEnabled(false);
        Running = false;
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
    if (const std::optional<RunSizes> sizes = TakeRunSizes(); sizes && TestDirectoryCanHold(*sizes))
        RunWithBuffers(*sizes);
    ShowIdle();
}

// The sizes of this run, checked; nullopt (after a message box) when they cannot be run.
std::optional<TfmMain::RunSizes> TfmMain::TakeRunSizes() {
    // Sizes in bytes and KB are 32-bit: a test file of at most this many MB, a block of at most
    // this many KB less the megabyte a one-block file gets added.
    constexpr std::int32_t kMaxSizeUnits = std::numeric_limits<std::int32_t>::max() / 1024;
    constexpr std::int32_t kMaxBlockSizeKB = kMaxSizeUnits - 1024;
    std::int32_t testSizeMB = 0;
    std::int32_t blockSizeKB = 0;
    try {
        TestMBsWarning();
        testSizeMB = StrToInt(cTestMbs->Text());
        blockSizeKB = StrToInt(cChunkSize->Text());
    } catch (const Exception& error) {
        Application->MessageBox(error.Message() + ".", Application->Title(), MB_OK,
                                "Type whole numbers into both size fields.");
        return std::nullopt;
    }
    if (blockSizeKB < 1) {
        Application->MessageBox("The block size must be at least 1 KB.", Application->Title(),
                                MB_OK);
        return std::nullopt;
    }
    if (testSizeMB > kMaxSizeUnits || blockSizeKB > kMaxBlockSizeKB) {
        Application->MessageBox("The sizes are larger than a test can handle.",
                                Application->Title(), MB_OK,
                                QString("The test file can have at most %1 MB, a block at most "
                                        "%2 KB.")
                                    .arg(kMaxSizeUnits)
                                    .arg(kMaxBlockSizeKB));
        return std::nullopt;
    }
    RunSizes sizes{testSizeMB * 1024, blockSizeKB};
    // A block larger than the file: the file becomes one block and a megabyte.
    if (sizes.blockSizeKB > sizes.testSizeKB) {
        sizes.testSizeKB = sizes.blockSizeKB + 1024;
        cTestMbs->SetText(QString::number(sizes.testSizeKB / 1024));
    }
    return sizes;
}

void TfmMain::RunWithBuffers(const RunSizes& sizes) {
    Application->ProcessMessages();
    cMsg->Clear();
    AddMessage("initializing buffer...");
    for (TEdit* field : {cWrites, cReads, cRandom})
        field->SetText("Pending...");

    const std::int32_t blockSizeBytes = sizes.blockSizeKB * 1024;
    AlignedBuffer buffer = AllocateAligned(static_cast<std::size_t>(blockSizeBytes) + 1);
    if (!buffer) {
        Application->MessageBox("Not enough memory", Application->Title(), MB_OK);
        return;
    }
    FillRandomBuffer(buffer.get(), static_cast<std::uint32_t>(blockSizeBytes));
    TestFile testFile(TestPath);
    testFileError_ = testFile.CreationError();

    if (RunTimedPhases(testFile.Name(), buffer.get(), sizes)) {
        AddMessage("Done!");
    } else {
        AddMessage("Aborted...");
        Sleep(250);
        Application->ProcessMessages();
    }
    buffer.reset();
    testFile.Delete();
}

// The three phases in turn; false as soon as one of them ends without a time.
bool TfmMain::RunTimedPhases(const char* fileName, char* buffer, const RunSizes& sizes) {
    const std::int32_t blockCount = sizes.testSizeKB / sizes.blockSizeKB;
    AddMessage(QString::asprintf("Sequential write of %d blocks of %dKB...", blockCount,
                                 sizes.blockSizeKB));
    if (!TimePhase(cWrites, &TfmMain::WriteTest, SequentialResultLine, false, fileName, buffer,
                   sizes))
        return false;

    AddMessage(
        QString::asprintf("Sequential read of %d blocks of %dKB", blockCount, sizes.blockSizeKB));
    if (!TimePhase(cReads, &TfmMain::ReadTest, SequentialResultLine, true, fileName, buffer, sizes))
        return false;

    AddMessage(QString::asprintf("Random %s of %d blocks of %dKB",
                                 cRandomReadWrite->Down() ? "read/write" : "read", blockCount / 10,
                                 sizes.blockSizeKB));
    if (!TimePhase(cRandom, &TfmMain::RandomTest, RandomResultLine, true, fileName, buffer, sizes))
        return false;
    Application->ProcessMessages();
    return true;
}

// Runs one phase with the gauge over its field; its time becomes the field's result line.
bool TfmMain::TimePhase(TEdit* field, PhaseTest test, ResultLine resultLine, bool pumpFirst,
                        const char* fileName, char* buffer, const RunSizes& sizes) {
    LayGaugeOver(field);
    if (pumpFirst) Application->ProcessMessages();
    const std::int32_t result =
        (this->*test)(fileName, buffer, sizes.blockSizeKB * 1024, sizes.testSizeKB);
    field->SetVisible(true);
    cGauge->SetVisible(false);
    if (result == 0 || result == -1) {
        field->SetText("Aborted...");
        return false;
    }
    field->SetText(resultLine(static_cast<std::uint32_t>(result), sizes.testSizeKB));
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
