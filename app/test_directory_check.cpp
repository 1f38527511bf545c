// Before a run writes anything: the test file must fit in its folder, and a folder held in memory
// would measure memory, not a disk.
#include "app/ufmMain.h"
#include "engine/test_directory.h"
#include "toolkit/application.h"

namespace {

constexpr std::uint64_t kBytesPerMB = 1048576;

} // namespace

bool TfmMain::TestDirectoryCanHold(const RunPlan& plan) {
    // A folder that cannot be examined is left to the file's creation to report; a file system
    // of no stated size (ramfs) has no free figure to go by.
    const DirectoryFacts facts = ExamineDirectory(TestPath);
    if (!HasRoomFor(facts, plan)) {
        const std::uint64_t neededMB = (plan.FileBytes() + kBytesPerMB - 1) / kBytesPerMB;
        Application->MessageBox("Not enough free space for the test file.", Application->Title(),
                                MB_OK,
                                QString("The test needs %1 MB; %2 MB are free in %3.")
                                    .arg(neededMB)
                                    .arg(facts.freeBytes / kBytesPerMB)
                                    .arg(QString::fromLocal8Bit(TestPath)));
        return false;
    }
    if (facts.memoryBacked)
        Application->MessageBox(
            "Warning: the folder of the test file is held in memory, not on a disk.\n"
            "The results will show the speed of the memory instead of the disk.",
            fmMain->Caption(), MB_ICONWARNING);
    return true;
}
