// The main window's life cycle: construction, creation, activation, close requests, and the
// message list.
#include "app/ufmMain.h"

#include "app/drive_profile_window.h"
#include "app/results_menu.h"
#include "app/run_state.h"
#include "app/speed_chart.h"
#include "platform/system_api.h"

#include <QTimer>

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* owner) : TForm(owner) {
    fmMain = this;
    LoadFormDescription();
    BindEvents();
    // Constructor body: the test path and the default sizes, before OnCreate.
    cPathClick(this);
    SetDefaultSizes();
    FinishCreate();
    // After the first activation has put the focus in place: the box then stands over the
    // active window, which gets its focus back when the box closes.
    connect(this, &TForm::OnActivate, this,
            [this] { QTimer::singleShot(0, this, &TfmMain::OfferLeftoverRemoval); });
}

TfmMain::~TfmMain() {
    // The results menu filters the events of the window's parts and reads the window as it does.
    // QDialog's destructor hides the window, which sends those parts events after this body has
    // run: the menu goes now, while the window is whole, and its filters with it; the chart it
    // opened first, as it holds the menu's folder memory.
    // The profile window first: it stops a profile that runs and waits until its file is gone.
    if (resultsMenu_) delete resultsMenu_->DriveProfile();
    if (resultsMenu_) delete resultsMenu_->SpeedChart();
    delete resultsMenu_;
    resultsMenu_ = nullptr;
    if (fmMain == this) fmMain = nullptr;
}

void TfmMain::FormCreate(TObject* sender) {
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    cCacheDisabled->SetChecked(true);
    cFlushCache->SetChecked(false);
    cOptCache->SetChecked(false);
    cFlushCache->SetEnabled(false);
    cOptCache->SetEnabled(false);
    cPath->SetHint(QString::fromLocal8Bit(TestPath));
    cRandomReadWrite->SetDown(true);
    cRandomReadWriteClick(sender);
}

void TfmMain::FormActivate(TObject*) {
    cTestMbs->SetFocus();
}

void TfmMain::FormCloseQuery(TObject*, bool& canClose) {
    canClose = !Running;
    if (Running) {
        Running = false;
        abortRequested_ = true;
    }
}

void TfmMain::AddMessage(const QString& line) {
    cMsg->Items.Add(line);
    cMsg->SetTopIndex(cMsg->Items.Count() - 4);
    cMsg->Update();
}
