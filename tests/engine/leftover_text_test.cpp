// The words of the offer to delete the test files earlier runs left behind: count, size, verb and
// the pronoun of the question agree with the number of files.
#include "engine/leftover_text.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// Turns lists of bare file sizes into leftover files and compares the complete offer with a
// literal text, so a change of wording, unit or line break fails a case. The cases at the end
// supply only sizes and the expected words; the test body makes up the paths, and the folder is
// passed to the text separately.
constexpr std::int64_t kMB = 1048576;

struct OfferCase {
    const char* name;
    std::vector<std::int64_t> sizesBytes;
    const char* text;
};

void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftoverOffer : public testing::TestWithParam<OfferCase> {};

TEST_P(LeftoverOffer, CountSizeAndQuestionAgree) {
    std::vector<LeftoverFile> files;
    // The size of the list is read before the push, so the names count up from VRN0.tmp. They
    // never show in the expected text.
    for (const std::int64_t sizeBytes : GetParam().sizesBytes)
        files.push_back({"/var/tmp/VRN" + std::to_string(files.size()) + ".tmp", sizeBytes});
    EXPECT_EQ(LeftoverOfferText(files, "/var/tmp/"), GetParam().text);
}

// Two files of 100 and 48 MB total the same 148 MB as the single file, so only the words that
// follow the count differ. Eleven of 512 MB make 5632 MB, which over 1024 is the 5.5 GB expected.
INSTANTIATE_TEST_SUITE_P(
    Counts, LeftoverOffer,
    testing::Values(OfferCase{"OneFile",
                              {148 * kMB},
                              "1 test file (148 MB) that an earlier run did not delete is in "
                              "/var/tmp/.\nDelete it?"},
                    OfferCase{"OneEmptyFile",
                              {0},
                              "1 test file (0 KB) that an earlier run did not delete is in "
                              "/var/tmp/.\nDelete it?"},
                    OfferCase{"TwoFiles",
                              {100 * kMB, 48 * kMB},
                              "2 test files (148 MB) that earlier runs did not delete are in "
                              "/var/tmp/.\nDelete them?"},
                    OfferCase{"ElevenFiles", std::vector<std::int64_t>(11, 512 * kMB),
                              "11 test files (5.5 GB) that earlier runs did not delete are in "
                              "/var/tmp/.\nDelete them?"}),
    [](const testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

} // namespace
