// The test size and block size fields: defaults, the check before a run, the two clickable labels
// and the spin buttons.
#include "settings/test_size.h"

#include "app/ufmMain.h"
#include "engine/free_memory.h"
#include "engine/pre_run_checks.h"
#include "toolkit/application.h"
#include "toolkit/conversions.h"

#include <algorithm>

int BlockSizeCycle = 64;

namespace {

// The largest number of five digits, used as the upper limit by the size label and both up
// buttons.
constexpr std::int32_t kMaxTypedSize = 99999;

} // namespace

void TfmMain::SetDefaultSizes() {
    const std::int32_t freeMB = FreeMemoryMB32();
    // With the cache in use the file is made three times the free memory: 2000 MB free gives 6000,
    // against 2000 with the cache disabled.
    const std::int32_t sizeMB = cCacheDisabled->Checked() ? freeMB : Mul32(freeMB, 3);
    cTestMbs->SetText(QString::number(static_cast<std::uint32_t>(sizeMB)));
    cChunkSize->SetText("64");
}

void TfmMain::TestMBsWarning() {
    const std::int32_t freeMB = FreeMemoryMB32();
    // The minimum is applied first, because the cache check below reads the field again and must
    // see the raised value.
    if (StrToInt(cTestMbs->Text()) < kSmallestTestSizeMB)
        cTestMbs->SetText(QString::number(kSmallestTestSizeMB));
    if (cCacheDisabled->Checked()) return;
    if (CacheHoldsTestFile(StrToInt(cTestMbs->Text()), freeMB))
        Application->MessageBox(QString::fromStdString(CachedSizeWarning(freeMB)),
                                fmMain->Caption(), MB_ICONWARNING);
}

// During a run the size fields are locked; a label click then leaves them as they are.
void TfmMain::lTestFileSizeClick(TObject*) {
    if (!cTestMbs->Enabled()) return;
    const std::int32_t freeMB = FreeMemoryMB32();
    const std::int32_t sizeMB = StrToInt(cTestMbs->Text());
    // Repeated clicks switch between the two sizes: one up to the limit becomes three times the
    // free memory, a larger one drops back to the free memory.
    std::int32_t newSizeMB = sizeMB <= MemorySizedTestLimitMB(freeMB) ? Mul32(freeMB, 3) : freeMB;
    newSizeMB = std::clamp(newSizeMB, kSmallestTestSizeMB, kMaxTypedSize);
    cTestMbs->SetText(QString::number(newSizeMB));
    cTestMbs->SetFocus();
}

void TfmMain::lChunksizeClick(TObject*) {
    if (!cChunkSize->Enabled()) return;
    // Steps from its own last value, not from the field: 64 gives 128, and 8192 starts again at 1.
    BlockSizeCycle = BlockSizeCycle >= 8192 ? 1 : BlockSizeCycle * 2;
    cChunkSize->SetText(QString::number(BlockSizeCycle));
    cChunkSize->SetFocus();
}

void TfmMain::cSpinFileSizeUpClick(TObject*) {
    // Text that is not a number counts as 1024 and so becomes 2048. Doubling 60000 passes the
    // limit and wraps to the smallest size.
    std::int32_t sizeMB = Mul32(StrToIntDef(cTestMbs->Text(), 1024), 2);
    if (sizeMB > kMaxTypedSize) sizeMB = kSmallestTestSizeMB;
    cTestMbs->SetText(QString::number(sizeMB));
}

void TfmMain::cSpinFileSizeDownClick(TObject*) {
    std::int32_t sizeMB = StrToIntDef(cTestMbs->Text(), 1024) / 2;
    if (sizeMB < kSmallestTestSizeMB) sizeMB = 99990;
    cTestMbs->SetText(QString::number(sizeMB));
}

void TfmMain::cSpinBlockSizeUpClick(TObject*) {
    std::int32_t blockSizeKB = Mul32(StrToIntDef(cChunkSize->Text(), 1), 2);
    if (blockSizeKB > kMaxTypedSize) blockSizeKB = 1;
    cChunkSize->SetText(QString::number(blockSizeKB));
}

void TfmMain::cSpinBlockSizeDownClick(TObject*) {
    std::int32_t blockSizeKB = StrToIntDef(cChunkSize->Text(), 1) / 2;
    // Halving 1 gives 0, which wraps to 65536, the largest power of two within the limit; the up
    // button wraps from there back to 1.
    if (blockSizeKB < 1) blockSizeKB = 65536;
    cChunkSize->SetText(QString::number(blockSizeKB));
}
