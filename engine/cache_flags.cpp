// The open flags of a phase, from the cache options the window shows now.
#include "engine/cache_flags.h"

#include "app/ufmMain.h"

DWORD TfmMain::OpenFlags(DWORD accessHint) const {
    return CacheFlags({cCacheDisabled->Checked(), cCacheAsTemp->Checked(), cOptCache->Checked()},
                      accessHint);
}
