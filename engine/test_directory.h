#pragma once
// What a run needs to know of the test file's folder before it writes: its free space, whether
// it is held in memory, and its file system.

#include "engine/run_plan.h"

#include <cstdint>
#include <string>

struct DirectoryFacts {
    bool examined = false; // false when the folder cannot be examined (the file's creation tells)
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0; // 0: a file system of no stated size (ramfs)
    bool memoryBacked = false;
    std::string fileSystem; // "ext4", "tmpfs", ...
};

DirectoryFacts ExamineDirectory(const char* directory);

// The test file fits: the folder has the bytes the write phase leaves, or gives no figure to go by.
bool HasRoomFor(const DirectoryFacts& facts, const RunPlan& plan);
