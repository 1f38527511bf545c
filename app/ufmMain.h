#pragma once
// The main window: every setting, every result and the message list live in its controls.

#include "engine/phase_outcome.h"
#include "engine/run_plan.h"
#include "platform/win_types.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/gauge.h"
#include "toolkit/group_box.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/mask_edit.h"
#include "toolkit/radio_button.h"
#include "toolkit/radio_group.h"
#include "toolkit/speed_button.h"
#include "toolkit/spin_button.h"

#include <cstdint>
#include <functional>
#include <optional>

class PhaseRunner;

class TfmMain : public TForm {
    Q_OBJECT

public:
    explicit TfmMain(QWidget* owner);
    ~TfmMain() override;

    // The controls, owned by the window through their Qt parents.
    TButton* cOk;
    TMaskEdit* cTestMbs;
    TLabel* Label3;
    TLabel* lChunksize;
    TMaskEdit* cChunkSize;
    TRadioGroup* cPath;
    TGroupBox* cTestResultBox;
    TLabel* Label2;
    TLabel* Label4;
    TEdit* cWrites;
    TEdit* cReads;
    TEdit* cRandom;
    TLabel* Label6;
    TLabel* Label7;
    TGroupBox* cCacheGroup;
    TRadioButton* cCacheDisabled;
    TRadioButton* cCacheEnabled;
    TCheckBox* cFlushCache;
    TCheckBox* cOptCache;
    TRadioButton* cCacheAsTemp;
    TListBox* cMsg;
    TSpeedButton* cInfo;
    TCGauge* cGauge;
    TCSpinButton* cSpinFileSize;
    TCSpinButton* cSpinBlockSize;
    TLabel* lTestFileSize;
    TSpeedButton* cRandomReadWrite;
    TLabel* Label1;

    // Directory of the test file, with or without a closing separator.
    char TestPath[MAX_PATH] = {};

    // The window's own events.
    void FormCreate(TObject* sender);
    void FormActivate(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);

    // The run: Run/Abort button, the settings around it and the three timed phases. A phase
    // runs in the engine with the options the window shows as it starts; the window shows its
    // progress and its end.
    void cOkClick(TObject* sender);
    void EnableSettings(bool enabled);
    PhaseOutcome WriteTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                           std::int32_t testSizeKB);
    PhaseOutcome ReadTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                          std::int32_t testSizeKB);
    PhaseOutcome RandomTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                            std::int32_t testSizeKB);

    // Test size settings.
    void SetDefaultSizes();
    void TestMBsWarning();
    void lTestFileSizeClick(TObject* sender);
    void lChunksizeClick(TObject* sender);
    void cSpinFileSizeUpClick(TObject* sender);
    void cSpinFileSizeDownClick(TObject* sender);
    void cSpinBlockSizeUpClick(TObject* sender);
    void cSpinBlockSizeDownClick(TObject* sender);

    // Cache and random-mode options.
    void cCacheDisabledClick(TObject* sender);
    void cCacheEnabledClick(TObject* sender);
    void cCacheAsTempClick(TObject* sender);
    void cRandomReadWriteClick(TObject* sender);

    // Test file location.
    void cPathClick(TObject* sender);

    // About window.
    void cInfoClick(TObject* sender);

    // Appends a line to the message list and keeps the newest four in view.
    void AddMessage(const QString& line);

    // Test files that earlier runs left in the test folder: one box offering to delete them.
    void OfferLeftoverRemoval();

private:
    using PhaseTest = PhaseOutcome (TfmMain::*)(const char*, char*, std::int32_t, std::int32_t);
    using ResultLine = QString (*)(std::uint32_t elapsedMs, std::int32_t testSizeKB);

    void LoadFormDescription();
    void BindEvents();

    void StartRun();
    std::optional<RunPlan> TakeRunPlan();
    bool TestDirectoryCanHold(const RunPlan& plan);
    void RunWithBuffers(const RunPlan& plan);
    bool RunTimedPhases(const char* fileName, char* buffer, const RunPlan& plan);
    bool TimePhase(TEdit* field, PhaseTest test, ResultLine resultLine, bool pumpFirst,
                   const char* fileName, char* buffer, const RunPlan& plan);
    void LayGaugeOver(TEdit* field);
    void ShowIdle();

    // The options of the cache group and the random-mode button as they are now.
    RunSettings PhaseOptions() const;
    // Runs one phase in the engine with the window as its progress sink, then reports its end.
    PhaseOutcome RunPhase(TEdit* field, const char* openFailure,
                          const std::function<PhaseOutcome(PhaseRunner&)>& phase);
    // Leaves a phase's end where the user sees it: a box, the message list, the field's hint.
    void ReportPhaseEnd(TEdit* field, const PhaseOutcome& outcome, const char* openFailure);
    void ReportFailure(const QString& text, const PhaseOutcome& outcome);

    bool SetTestPath(const QString& directory);
    bool BrowseForTestFolder();

    // Why the system could not create this run's test file, for the write phase's report.
    DWORD testFileError_ = 0;
};

// The one main window.
extern TfmMain* fmMain;
