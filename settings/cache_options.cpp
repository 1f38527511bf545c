// The cache mode and its two refinements, and the random-mode button.
#include "settings/cache_options.h"

#include "app/ufmMain.h"
#include "engine/record_names.h"

namespace {

// The boxes' states are set even when they end up locked, so a locked box still shows what the
// chosen cache mode implies.
void SetRefinements(TCheckBox* flush, TCheckBox* optimise, TCheckBoxState flushState,
                    TCheckBoxState optimiseState, bool enabled) {
    flush->SetState(flushState);
    optimise->SetState(optimiseState);
    flush->SetEnabled(enabled);
    optimise->SetEnabled(enabled);
}

} // namespace

QString RandomModeCaption(bool randomReadWrite) {
    return randomReadWrite ? QString(RandomModeText(true)) : QStringLiteral("read only");
}

void TfmMain::cCacheDisabledClick(TObject*) {
    SetRefinements(cFlushCache, cOptCache, cbUnchecked, cbUnchecked, false);
    // SetDefaultSizes reads the cache mode, so the sizes are set anew on a mode click, replacing
    // what was typed.
    SetDefaultSizes();
}

void TfmMain::cCacheEnabledClick(TObject*) {
    SetRefinements(cFlushCache, cOptCache, cbChecked, cbChecked, true);
    SetDefaultSizes();
}

void TfmMain::cCacheAsTempClick(TObject*) {
    // Both boxes are locked here, and the grayed state sets the second apart from a plain unticked
    // one.
    SetRefinements(cFlushCache, cOptCache, cbUnchecked, cbGrayed, false);
    SetDefaultSizes();
}

void TfmMain::cRandomReadWriteClick(TObject*) {
    cRandomReadWrite->SetCaption(RandomModeCaption(cRandomReadWrite->Down()));
}
