#include "engine/leftover_text.h"

namespace {

constexpr std::int64_t kKB = 1024;
constexpr std::int64_t kMB = 1024 * kKB;
constexpr std::int64_t kGB = 1024 * kMB;

// Rounded up: a file of a few bytes still takes room, and "0 KB" would read as nothing.
std::int64_t CeilDiv(std::int64_t value, std::int64_t unit) {
    return (value + unit - 1) / unit;
}

} // namespace

QString LeftoverCountText(std::size_t count) {
    return count == 1 ? QStringLiteral("1 test file")
                      : QStringLiteral("%1 test files").arg(static_cast<qulonglong>(count));
}

QString LeftoverSizeText(const std::vector<LeftoverFile>& files) {
    std::int64_t totalBytes = 0;
    for (const LeftoverFile& file : files)
        totalBytes += file.sizeBytes;
    if (totalBytes < kMB) return QStringLiteral("%1 KB").arg(CeilDiv(totalBytes, kKB));
    if (totalBytes < kGB) return QStringLiteral("%1 MB").arg(CeilDiv(totalBytes, kMB));
    return QStringLiteral("%1 GB").arg(static_cast<double>(totalBytes) / kGB, 0, 'f', 1);
}

QString LeftoverFoundText(const std::vector<LeftoverFile>& files, const QString& directory) {
    const bool one = files.size() == 1;
    return QStringLiteral("%1 (%2) that %3 did not delete %4 in %5.")
        .arg(LeftoverCountText(files.size()), LeftoverSizeText(files),
             one ? QStringLiteral("an earlier run") : QStringLiteral("earlier runs"),
             one ? QStringLiteral("is") : QStringLiteral("are"), directory);
}
