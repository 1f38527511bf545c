#pragma once
// The main window: every setting, every result and the message list live in its controls.

#include "engine/phase_clock.h"
#include "engine/phase_outcome.h"
#include "engine/run_plan.h"
#include "engine/run_record.h"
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
#include <optional>

class TResultsMenu;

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

    // The run: Run/Abort button, the settings around it and the three timed phases. The run
    // goes through the engine; the window shows each phase's beginning, progress and end.
    void cOkClick(TObject* sender);
    void EnableSettings(bool enabled);
    void ShowPhaseBeginning(TimedPhase phase, const RunPlan& plan);
    void ShowPhaseEnd(const PhaseRecord& record, const PhaseOutcome& outcome);
    // The clocks the runs read: the system's, or a test's (a calendar that gives known seeds).
    void SetClock(PhaseClock clock) { clock_ = clock; }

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

    // The record of the last run, aborted or not; none before the first run.
    const RunRecord* LastRecord() const { return record_ ? &*record_ : nullptr; }

    // Test files that earlier runs left in the test folder: one box offering to delete them.
    void OfferLeftoverRemoval();

    // Another window tests the disk: Run and the folder and size controls are locked meanwhile.
    void LockForProfile(bool locked);

signals:
    // A run has ended and its record is the last record.
    void RunRecorded();
    // A run begins (true) or the window is idle again (false).
    void RunningChanged(bool running);
    // TestPath names another folder, or the same one again.
    void TestFolderChanged();

private:
    void LoadFormDescription();
    void BindEvents();

    void StartRun();
    // The plan of this run from the settings, which it leaves in settings; checked.
    std::optional<RunPlan> TakeRunPlan(RunSettings& settings);
    bool TestDirectoryCanHold(const RunPlan& plan);
    void RunWithBuffers(const RunPlan& plan, const RunSettings& settings);
    void KeepRecord(RunRecord record);
    void LayGaugeOver(TEdit* field);
    void ShowIdle();

    // The options of the cache group and the random-mode button as they are now.
    RunSettings PhaseOptions() const;
    TEdit* ResultField(TimedPhase phase) const;
    // Leaves a phase's end where the user sees it: a box, the message list, the field's hint.
    void ReportPhaseEnd(TimedPhase phase, const PhaseOutcome& outcome);
    void ReportFailure(const QString& text, const PhaseOutcome& outcome);

    bool SetTestPath(const QString& directory);
    bool BrowseForTestFolder();

    // The record of the last run.
    std::optional<RunRecord> record_;
    // Set by an abort request (the Abort press, a close request) and held until the aborted run
    // is idle again, while Running is already false.
    bool abortRequested_ = false;
    // Another window's test runs: no run starts here.
    bool profileRunning_ = false;
    PhaseClock clock_ = SystemClock();
    // The results' context menu, a child of the window.
    TResultsMenu* resultsMenu_ = nullptr;
};

// The one main window.
extern TfmMain* fmMain;
