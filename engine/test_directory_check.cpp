// Before a run writes anything: the test file must fit in its folder, and a folder held in memory
// would measure memory, not a disk.
#include "app/ufmMain.h"
#include "platform/disk_api.h"
#include "toolkit/application.h"

namespace {

constexpr DWORDLONG kBytesPerMB = 1048576;

} // namespace

bool TfmMain::TestDirectoryCanHold(const RunSizes& sizes) {
    const DWORDLONG neededBytes = static_cast<DWORDLONG>(sizes.testSizeKB / sizes.blockSizeKB) *
                                  static_cast<DWORDLONG>(sizes.blockSizeKB) * 1024u;
    DWORDLONG freeBytes = 0;
    DWORDLONG totalBytes = 0;
    // A folder that cannot be examined is left to the file's creation to report; a file system
    // of no stated size (ramfs) has no free figure to go by.
    if (GetDiskFreeSpaceExA(TestPath, &freeBytes, &totalBytes, nullptr) && totalBytes > 0 &&
        freeBytes < neededBytes) {
        const auto neededMB = (neededBytes + kBytesPerMB - 1) / kBytesPerMB;
        Application->MessageBox("Not enough free space for the test file.", Application->Title(),
                                MB_OK,
                                QString("The test needs %1 MB; %2 MB are free in %3.")
                                    .arg(neededMB)
                                    .arg(freeBytes / kBytesPerMB)
                                    .arg(QString::fromLocal8Bit(TestPath)));
        return false;
    }
    if (GetDriveTypeA(TestPath) == DRIVE_RAMDISK)
        Application->MessageBox(
            "Warning: the folder of the test file is held in memory, not on a disk.\n"
            "The results will show the speed of the memory instead of the disk.",
            fmMain->Caption(), MB_ICONWARNING);
    return true;
}
