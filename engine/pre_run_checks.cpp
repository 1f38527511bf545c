/*
 * Works out the findings that precede a run: whether the test file fits in its folder, and whether
 * a cached test is small enough for memory to answer its reads. The checks return plain values,
 * and separate functions turn those values into text, so a caller decides first and words the
 * finding afterwards. Nothing here keeps state.
 */
#include "engine/pre_run_checks.h"

#include "engine/free_memory.h"
#include "engine/result_lines.h"

#include <QString>

namespace {

constexpr std::int32_t kMemorySizeMarginMB = 4;

} // namespace

const char* const kRoomShortageText = "Not enough free space for the test file.";

const char* const kMemoryFolderWarning =
    "Warning: the folder of the test file is held in memory, not on a disk.\n"
    "The results will show the speed of the memory instead of the disk.";

std::optional<RoomShortage> FindRoomShortage(const DirectoryFacts& facts, const RunPlan& plan) {
    if (HasRoomFor(facts, plan)) return std::nullopt;
    // The need is rounded up and the free space down, so a need above the free space never shows
    // as an equal figure: 100 MB needed with 99.5 MB free reads as 100 and 99.
    return RoomShortage{(plan.FileBytes() + kBytesPerMB - 1) / kBytesPerMB,
                        facts.freeBytes / kBytesPerMB};
}

std::int32_t MemorySizedTestLimitMB(std::int32_t freeMemoryMB) {
    return Add32(freeMemoryMB, kMemorySizeMarginMB);
}

bool CacheHoldsTestFile(std::int32_t testSizeMB, std::int32_t freeMemoryMB) {
    // The comparison is strict: with 8000 MB free the limit is 8004, so 8003 MB counts as held and
    // 8004 MB does not.
    return testSizeMB < MemorySizedTestLimitMB(freeMemoryMB);
}

std::string RoomShortageDetail(const RoomShortage& shortage, const std::string& directory) {
    // The directory goes in last, so a folder name that itself contains something like %2 is not
    // taken for a place marker.
    return QString("The test needs %1 MB; %2 MB are free in %3.")
        .arg(shortage.neededMB)
        .arg(shortage.freeMB)
        .arg(QString::fromStdString(directory))
        .toStdString();
}

std::string CachedSizeWarning(std::int32_t freeMemoryMB) {
    return QString::asprintf(
               "Warning: the test file size is less than the available memory (%dMB).\n"
               "This will result in faulty read results because the file will be fully cached "
               "in memory.\n"
               "You are then in fact measuring the read speed of the memory instead of the "
               "disk.\n"
               "For correct cached file measurements the file size should at least be 3x the "
               "available memory (=%dMB).",
               freeMemoryMB, Mul32(freeMemoryMB, 3))
        .toStdString();
}
