/*
 * Turns the facts about a folder into a range of sizes in MB, and a size outside that range into
 * the sentence that refuses it. The refusal reads only the range it is given, so its figures are
 * as old as that range.
 */
#include "app/profile_size_limit.h"

#include "engine/run_plan.h"

#include <algorithm>

ProfileSizeLimit ProfileSizeLimitIn(const DirectoryFacts& facts) {
    ProfileSizeLimit limit{kSmallestTestSizeMB, kLargestTestSizeMB, false};
    // A folder of no stated size (ramfs) gives no figure to go by.
    if (!facts.examined || facts.totalBytes == 0) return limit;
    // Rounds down, so a part of a MiB does not count: 5.5 MiB free gives 5.
    const auto freeMB = static_cast<std::int64_t>(facts.freeBytes / 1048576);
    if (freeMB < limit.mostMB) limit = {kSmallestTestSizeMB, freeMB, true};
    return limit;
}

QString ProfileSizeRefusal(std::int64_t sizeMB, const ProfileSizeLimit& limit,
                           const QString& folder) {
    // Comes first because too little free space leaves an empty range, which no size could
    // satisfy.
    if (limit.mostMB < limit.leastMB)
        return QStringLiteral("%1 has only %2 MB free; a profile needs at least %3 MB.")
            .arg(folder)
            .arg(limit.mostMB)
            .arg(limit.leastMB);
    if (sizeMB < limit.leastMB)
        return QStringLiteral("The test size must be at least %1 MB.").arg(limit.leastMB);
    if (sizeMB <= limit.mostMB) return {};
    if (limit.byFreeSpace)
        return QStringLiteral("The test size can be at most %1 MB, the free space in %2.")
            .arg(limit.mostMB)
            .arg(folder);
    return QStringLiteral("The test size can be at most %1 MB, the largest test file.")
        .arg(limit.mostMB);
}
