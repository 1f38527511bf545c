// The cache mode and its two refinements, and the random-mode button.
#include "app/ufmMain.h"

namespace {

void SetRefinements(TCheckBox* flush, TCheckBox* optimise, TCheckBoxState flushState,
                    TCheckBoxState optimiseState, bool enabled) {
    flush->SetState(flushState);
    optimise->SetState(optimiseState);
    flush->SetEnabled(enabled);
    optimise->SetEnabled(enabled);
}

} // namespace

void TfmMain::cCacheDisabledClick(TObject*) {
    SetRefinements(cFlushCache, cOptCache, cbUnchecked, cbUnchecked, false);
    SetDefaultSizes();
}

void TfmMain::cCacheEnabledClick(TObject*) {
    SetRefinements(cFlushCache, cOptCache, cbChecked, cbChecked, true);
    SetDefaultSizes();
}

void TfmMain::cCacheAsTempClick(TObject*) {
    SetRefinements(cFlushCache, cOptCache, cbUnchecked, cbGrayed, false);
    SetDefaultSizes();
}

void TfmMain::cRandomReadWriteClick(TObject*) {
    cRandomReadWrite->SetCaption(cRandomReadWrite->Down() ? "read/write" : "read only");
}
