// How much a sustained write may write: the free space less the reserve (the larger of 10 % of
// the file system and 2 GiB), capped, in whole blocks; and when it must stop to keep the reserve.
#include "engine/run_plan.h"
#include "engine/sustained_amount.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::uint64_t kGiB = 1024 * kMiB;

struct AmountCase {
    const char* name;
    std::uint64_t freeBytes;
    std::uint64_t totalBytes;
    std::optional<std::uint64_t> capBytes;
    std::uint32_t blockBytes;
    std::uint64_t expected;
};

// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const AmountCase& c, std::ostream* out) {
    *out << c.name;
}

class SustainedAmount : public testing::TestWithParam<AmountCase> {};

TEST_P(SustainedAmount, KeepsTheReserveFree) {
    const AmountCase& c = GetParam();
    const std::uint64_t amount =
        SustainedAmountBytes(c.freeBytes, c.totalBytes, c.capBytes, c.blockBytes);
    EXPECT_EQ(amount, c.expected);
    EXPECT_EQ(amount % c.blockBytes, 0u);
    if (amount > 0) {
        EXPECT_GE(c.freeBytes - amount, SustainedReserveBytes(c.totalBytes));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disks, SustainedAmount,
    testing::Values(
        // 10 % of 1000 GiB is 100 GiB, more than 2 GiB.
        AmountCase{"LargeDiskKeepsATenth", 500 * kGiB, 1000 * kGiB, std::nullopt, kMiB, 400 * kGiB},
        // 10 % of 8 GiB is less than 2 GiB: 2 GiB stays free.
        AmountCase{"SmallDiskKeepsTwoGiB", 6 * kGiB, 8 * kGiB, std::nullopt, kMiB, 4 * kGiB},
        AmountCase{"CapBelowTheRoom", 6 * kGiB, 8 * kGiB, 100 * kMiB, kMiB, 100 * kMiB},
        AmountCase{"CapAboveTheRoom", 6 * kGiB, 8 * kGiB, 5 * kGiB, kMiB, 4 * kGiB},
        AmountCase{"FewHundredMBFileSystem", 280 * kMiB, 300 * kMiB, std::nullopt, kMiB, 0},
        AmountCase{"FreeExactlyTheReserve", 2 * kGiB, 8 * kGiB, std::nullopt, kMiB, 0},
        AmountCase{"LessThanABlockBeyond", 2 * kGiB + 1000, 8 * kGiB, std::nullopt, 4096, 0},
        AmountCase{"WholeBlocksOnly", 2 * kGiB + 10 * kMiB + 5, 8 * kGiB, std::nullopt, 3 * kMiB,
                   9 * kMiB},
        AmountCase{"TheEnginesLargestFile", 100 * 1024 * kGiB, 200 * 1024 * kGiB, std::nullopt,
                   kMiB, static_cast<std::uint64_t>(kLargestTestSizeMB) * kMiB}),
    [](const testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

TEST(SustainedReserve, IsTheLargerOfATenthAndTwoGiB) {
    EXPECT_EQ(SustainedReserveBytes(0), 2 * kGiB);
    EXPECT_EQ(SustainedReserveBytes(20 * kGiB), 2 * kGiB);
    EXPECT_EQ(SustainedReserveBytes(30 * kGiB), 3 * kGiB);
}

struct ReserveCase {
    const char* name;
    std::uint64_t freeBytes;
    std::uint64_t marginBytes;
    std::uint64_t writtenBytes;
    std::uint64_t leftBytes;
    bool reached;
};

// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const ReserveCase& c, std::ostream* out) {
    *out << c.name;
}

class ReserveCheck : public testing::TestWithParam<ReserveCase> {};

// The reserve is 2 GiB throughout.
TEST_P(ReserveCheck, StopsOnlyWhenAnotherProgramTookTheRoom) {
    const ReserveCase& c = GetParam();
    EXPECT_EQ(ReserveReached(c.freeBytes, 2 * kGiB, c.marginBytes, c.writtenBytes, c.leftBytes),
              c.reached);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ReserveCheck,
    testing::Values(
        ReserveCase{"FarFromIt", 3 * kGiB, 100 * kMiB, 0, 500 * kMiB, false},
        ReserveCase{"WithinTheMarginWithMuchLeft", 2 * kGiB + 50 * kMiB, 100 * kMiB, kGiB,
                    500 * kMiB, true},
        ReserveCase{"AlreadyInside", kGiB, 0, kGiB, 500 * kMiB, true},
        // The write's own last blocks bring the free space to the reserve, as planned.
        ReserveCase{"TheLastBlocksAsPlanned", 2 * kGiB + 3 * kMiB, 100 * kMiB, 40 * kGiB, 3 * kMiB,
                    false},
        ReserveCase{"DoneExactlyAtTheReserve", 2 * kGiB, 100 * kMiB, 40 * kGiB, 0, false},
        // The file system's mapping of a 40 GiB file took a few MB beyond the plan.
        ReserveCase{"TheFilesMappingAside", 2 * kGiB - 20 * kMiB, 100 * kMiB, 40 * kGiB, 0, false},
        ReserveCase{"AnotherTookTheLastGiB", 2 * kGiB - 20 * kMiB, 100 * kMiB, 40 * kGiB, kGiB,
                    true}),
    [](const testing::TestParamInfo<ReserveCase>& info) { return std::string(info.param.name); });

} // namespace
