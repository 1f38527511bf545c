// compare of two profiles, figure by figure: a figure the second profile did not measure to its
// end (stopped, aborted or failed) reads "-", never the part of a figure it measured.
#include "cli/compare.h"
#include "engine/decimal_text.h"
#include "engine/profile_text.h"
#include "engine/sample_records.h"

#include <gtest/gtest.h>
#include <ostream>
#include <regex>

namespace {

struct EndCase {
    const char* name;
    PhaseEnd end;
    const char* cell; // the second profile's cell of the figure; none: its MB/s and ratio
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class CompareProfiles : public testing::TestWithParam<EndCase> {};

TEST_P(CompareProfiles, AFigureNotMeasuredToItsEndReadsAsNone) {
    const RunRecord first = sample::Profile();
    RunRecord second = sample::Profile();
    ProfileFigureRecord& figure = second.figures.front();
    figure.result.end = GetParam().end;
    // What it measured before it ended, kept by the record, at twice the first's rate.
    figure.result.mbPerSecond = *first.figures.front().result.mbPerSecond * 2;
    const std::string text = CompareText({"a.json", "b.json"}, {first, second});
    const std::string name = ProfileFigureName(figure.figure, figure.transfer);
    const std::regex row("\n" + name + R"( +(\S+) +(\S+( \(\S+\))?)\n)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, row)) << text;
    const std::string expected = GetParam().cell != nullptr
                                     ? GetParam().cell
                                     : FixedDecimal(*figure.result.mbPerSecond, 1) + " (2.00)";
    EXPECT_EQ(match[2].str(), expected) << text;
}

INSTANTIATE_TEST_SUITE_P(Ends, CompareProfiles,
                         testing::Values(EndCase{"Done", PhaseEnd::Done, nullptr},
                                         EndCase{"Aborted", PhaseEnd::Aborted, "-"},
                                         EndCase{"Failed", PhaseEnd::TransferFailed, "-"}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
