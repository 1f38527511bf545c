// Before a run writes anything: the test file must fit in its folder, and a folder held in memory
// would measure memory, not a disk.
#include "app/ufmMain.h"
#include "engine/pre_run_checks.h"
#include "toolkit/application.h"

bool TfmMain::TestDirectoryCanHold(const RunPlan& plan) {
    // A folder that cannot be examined is left to the file's creation to report.
    const DirectoryFacts facts = ExamineDirectory(TestPath);
    if (const std::optional<RoomShortage> shortage = FindRoomShortage(facts, plan)) {
        Application->MessageBox(kRoomShortageText, Application->Title(), MB_OK,
                                QString::fromStdString(RoomShortageDetail(*shortage, TestPath)));
        return false;
    }
    if (facts.memoryBacked)
        Application->MessageBox(kMemoryFolderWarning, fmMain->Caption(), MB_ICONWARNING);
    return true;
}
