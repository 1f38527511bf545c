// The bench's device figures: a round whose Varnel phase the device did not carry shows at once.
#include "bench/bench_report.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DeviceCase {
    const char* name;
    const char* device; // "" for a folder on no block device
    std::array<std::optional<std::uint64_t>, kPhaseCount> deviceBytes;
    const char* pairEnding;    // the end of the round's line
    const char* summaryEnding; // the end of the summary's device line
};

// Named, not dumped as bytes: ctest's test names stay the same from build to build.
void PrintTo(const DeviceCase& c, std::ostream* out) {
    *out << c.name;
}

class BenchDeviceReport : public testing::TestWithParam<DeviceCase> {};

TEST_P(BenchDeviceReport, RoundLineAndSummaryTellWhetherTheDeviceCarriedEachPhase) {
    BenchResults results;
    PairRecord pair;
    pair.varnel.phaseBytes = {10485760, 10485760, 1048576};
    pair.varnel.device = GetParam().device;
    pair.varnel.fileSystemType = "tmpfs";
    pair.varnel.deviceBytes = GetParam().deviceBytes;
    results.pairs.push_back(pair);
    EXPECT_TRUE(PairText(1, pair).endsWith(GetParam().pairEnding))
        << PairText(1, pair).toStdString();
    EXPECT_TRUE(DeviceText(results).endsWith(GetParam().summaryEnding))
        << DeviceText(results).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchDeviceReport,
    testing::Values(DeviceCase{"AllCarried",
                               "vda",
                               {10485760 + 8192, 10485760, 1048576},
                               "| device vda moved 100% 100% 100%",
                               "write 1/1 read 1/1 random 1/1 ok\n"},
                    // A read served from a cache: the device moved almost nothing.
                    DeviceCase{"ReadFromACache",
                               "vda",
                               {10485760, 4096, 1048576},
                               "| device vda moved 100% 0% 100%",
                               "write 1/1 read 0/1 random 1/1 MISSED\n"},
                    DeviceCase{"OneByteShort",
                               "nvme0n1p2",
                               {10485760, 10485760, 1048575},
                               "| device nvme0n1p2 moved 100% 100% 99%",
                               "write 1/1 read 1/1 random 0/1 MISSED\n"},
                    DeviceCase{"CountersUnreadable",
                               "vda",
                               {std::nullopt, 10485760, 1048576},
                               "| device vda moved ? 100% 100%",
                               "write 0/1 read 1/1 random 1/1 MISSED\n"},
                    DeviceCase{"NoDevice",
                               "",
                               {std::nullopt, std::nullopt, std::nullopt},
                               "| device: none (tmpfs)",
                               "no counters tell what reached a disk\n"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

} // namespace
