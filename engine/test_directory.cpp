/*
 * Reads a folder's figures once into plain facts, from which the room for a plan's file is then
 * judged without asking the system again.
 */
#include "engine/test_directory.h"

#include "platform/disk_api.h"

DirectoryFacts ExamineDirectory(const char* directory) {
    DirectoryFacts facts;
    DWORDLONG freeBytes = 0;
    DWORDLONG totalBytes = 0;
    facts.examined = GetDiskFreeSpaceExA(directory, &freeBytes, &totalBytes, nullptr) != FALSE;
    facts.freeBytes = freeBytes;
    facts.totalBytes = totalBytes;
    facts.memoryBacked = GetDriveTypeA(directory) == DRIVE_RAMDISK;
    facts.fileSystem = FileSystemTypeName(directory);
    return facts;
}

bool HasRoomFor(const DirectoryFacts& facts, const RunPlan& plan) {
    // Must come before the comparison, which would refuse a run over a meaningless free count.
    if (!facts.examined || facts.totalBytes == 0) return true;
    return facts.freeBytes >= plan.FileBytes();
}
