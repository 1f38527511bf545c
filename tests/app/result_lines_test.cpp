// The texts a phase's time turns into.
#include "engine/result_lines.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct LineCase {
    std::uint32_t elapsedMs;
    std::int32_t testSizeKB;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.testSizeKB << "KB in " << c.elapsedMs << "ms";
}

} // namespace

class SequentialLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SequentialLineTest, FormatsMegabytesSecondsAndSinglePrecisionRate) {
    EXPECT_EQ(SequentialResultLine(GetParam().elapsedMs, GetParam().testSizeKB).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SequentialLineTest,
    testing::Values(LineCase{12340, 1048576, "1024MB in 12.34s = 83.0MB per second"},
                    // 253.75 exactly in single precision; a double rate would print 253.7.
                    LineCase{800, 207872, "203MB in 0.80s = 253.8MB per second"},
                    // Rates come from the nominal size: 3 blocks of 3000 KB moved of 10240 KB.
                    LineCase{1000, 10240, "10MB in 1.00s = 10.0MB per second"},
                    // A time read as unsigned past 2^31 ms still gives a line.
                    LineCase{0x80000000u, 1048576, "1024MB in 2147483.65s = 0.0MB per second"}));

class RandomLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RandomLineTest, CountsATenthOfTheFile) {
    EXPECT_EQ(RandomResultLine(GetParam().elapsedMs, GetParam().testSizeKB).toStdString(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomLineTest,
                         testing::Values(LineCase{3456, 1048576,
                                                  "102MB in 3.46s = 29.6MB per second"},
                                         LineCase{100, 21504, "2MB in 0.10s = 21.0MB per second"},
                                         LineCase{5, 10240, "1MB in 0.01s = 200.0MB per second"}));

TEST(InterimTextTest, FillsKilobytesMillisecondsAndWholeRate) {
    EXPECT_EQ(InterimText(640, 250), "Measured thus far: 640KB in 250ms = ~2MB/s");
    EXPECT_EQ(InterimText(0, 16), "Measured thus far: 0KB in 16ms = ~0MB/s");
    EXPECT_EQ(InterimText(128, 0), "Measured thus far: 128KB in 0ms = ~0MB/s");
}
