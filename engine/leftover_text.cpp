/*
 * Builds the messages about leftover test files. LeftoverFoundText joins the count and size
 * phrases into a sentence, and LeftoverOfferText adds the question to it; the number of files
 * decides between singular and plural throughout.
 */
#include "engine/leftover_text.h"

#include "engine/byte_units.h"
#include "engine/decimal_text.h"

namespace {

constexpr auto kKB = static_cast<std::int64_t>(kBytesPerKB);
constexpr auto kMB = static_cast<std::int64_t>(kBytesPerMB);
constexpr auto kGB = static_cast<std::int64_t>(kBytesPerGB);

// Rounded up: a file of a few bytes still takes room, and "0 KB" would read as nothing.
std::int64_t CeilDiv(std::int64_t value, std::int64_t unit) {
    // With a unit of 1,024, 1 byte gives 1 and 1,025 bytes give 2, while 0 stays 0.
    return (value + unit - 1) / unit;
}

} // namespace

std::string LeftoverCountText(std::size_t count) {
    return count == 1 ? std::string("1 test file") : std::to_string(count) + " test files";
}

std::string LeftoverSizeText(const std::vector<LeftoverFile>& files) {
    std::int64_t totalBytes = 0;
    for (const LeftoverFile& file : files)
        totalBytes += file.sizeBytes;
    // The unit is chosen from the exact total, before rounding up, so a total one byte short of a
    // MB is still shown in KB.
    if (totalBytes < kMB) return std::to_string(CeilDiv(totalBytes, kKB)) + " KB";
    if (totalBytes < kGB) return std::to_string(CeilDiv(totalBytes, kMB)) + " MB";
    return FixedDecimal(static_cast<double>(totalBytes) / kGB, 1) + " GB";
}

std::string LeftoverFoundText(const std::vector<LeftoverFile>& files,
                              const std::string& directory) {
    const bool one = files.size() == 1;
    return LeftoverCountText(files.size()) + " (" + LeftoverSizeText(files) + ") that " +
           (one ? "an earlier run" : "earlier runs") + " did not delete " + (one ? "is" : "are") +
           " in " + directory + ".";
}

std::string LeftoverOfferText(const std::vector<LeftoverFile>& files,
                              const std::string& directory) {
    return LeftoverFoundText(files, directory) +
           (files.size() == 1 ? "\nDelete it?" : "\nDelete them?");
}
