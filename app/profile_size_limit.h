#pragma once
// What sizes the Drive profile's test file may have in a folder, and the words that refuse one
// it may not: at least the smallest test, at most the folder's free space (or the largest test
// file, where the folder gives no figure or has more room than that).

#include "engine/test_directory.h"

#include <QString>
#include <cstdint>

struct ProfileSizeLimit {
    std::int64_t leastMB = 0;
    std::int64_t mostMB = 0;
    bool byFreeSpace = false; // the most is the folder's free space
};

ProfileSizeLimit ProfileSizeLimitIn(const DirectoryFacts& facts);

// Why a size is refused, naming the limit it passes; empty for a size within the limits.
QString ProfileSizeRefusal(std::int64_t sizeMB, const ProfileSizeLimit& limit,
                           const QString& folder);
