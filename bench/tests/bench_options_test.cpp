// The bench's command line: what each option sets, and what is refused before anything runs.
#include "bench/bench_options.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

namespace {

// Lays the arguments out as main receives them. They are taken by value because argv needs
// writable characters, and the copies live until the parser returns.
ParsedOptions Parse(std::vector<std::string> arguments) {
    // The program name goes in before any pointer is taken: an insertion afterwards could move the
    // strings and leave argv pointing at freed memory.
    arguments.insert(arguments.begin(), "varnel_bench");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // argv ends with a null pointer that argc does not count. For --cpu 3 argc is 3, with the
    // program name, and argv has 4 entries.
    argv.push_back(nullptr);
    return ParseBenchOptions(static_cast<int>(arguments.size()), argv.data());
}

struct AcceptedCase {
    // Also the last part of the test's name, so it has to be unique within its suite and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> arguments;
    // Applied to a default BenchOptions, so a case states only what differs. A field it leaves out
    // must still have its default after parsing, which also catches an option that changes
    // something it should not.
    std::function<void(BenchOptions&)> expectedChange; // from the defaults
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const AcceptedCase& c, std::ostream* out) {
    *out << c.name;
}

class AcceptedOptions : public testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedOptions, SetWhatTheySay) {
    const AcceptedCase& c = GetParam();
    const ParsedOptions parsed = Parse(c.arguments);
    // Has to be an ASSERT: without options the dereference below would be undefined, and the
    // parser's message says why they were refused.
    ASSERT_TRUE(parsed.options) << parsed.message.toStdString();
    BenchOptions expected;
    c.expectedChange(expected);
    const BenchOptions& got = *parsed.options;
    // The fields are compared one by one so that a failure names the one that differs. A field
    // added to BenchOptions is checked only once it has a line here.
    EXPECT_EQ(got.varnelOnce, expected.varnelOnce);
    EXPECT_EQ(got.bareFile, expected.bareFile);
    EXPECT_EQ(got.bareFirst, expected.bareFirst);
    EXPECT_EQ(got.directory, expected.directory);
    EXPECT_EQ(got.ramDevice, expected.ramDevice);
    EXPECT_EQ(got.testSizeMB, expected.testSizeMB);
    EXPECT_EQ(got.blockSizeKB, expected.blockSizeKB);
    EXPECT_EQ(got.pairs, expected.pairs);
    EXPECT_EQ(got.cpu, expected.cpu);
    EXPECT_EQ(got.randomReadWrite, expected.randomReadWrite);
    EXPECT_EQ(got.measureMemory, expected.measureMemory);
    EXPECT_EQ(got.smoke, expected.smoke);
    EXPECT_EQ(got.fioProgram, expected.fioProgram);
    EXPECT_EQ(got.jsonPath, expected.jsonPath);
    // No option sets this field by name: it follows from --depth or --threads, so it is compared
    // apart from their values.
    EXPECT_EQ(got.atDepth, expected.atDepth);
    EXPECT_EQ(got.depth, expected.depth);
    EXPECT_EQ(got.threads, expected.threads);
    EXPECT_EQ(got.secondsPerPhase, expected.secondsPerPhase);
    EXPECT_EQ(got.varnelAtDepthOnce, expected.varnelAtDepthOnce);
}

// The cases cover the defaults, single options, both ways of writing a value (--size-mb 10 and
// --size-mb=10), and combinations in which one option affects what another may be. A value equal
// to the default, as in RandomRead, has an empty change.
INSTANTIATE_TEST_SUITE_P(
    Bench, AcceptedOptions,
    testing::Values(
        AcceptedCase{"Defaults", {}, [](BenchOptions&) {}},
        AcceptedCase{
            "SmallBlocks", {"--block-kb", "4"}, [](BenchOptions& o) { o.blockSizeKB = 4; }},
        AcceptedCase{"EqualsForm", {"--size-mb=10"}, [](BenchOptions& o) { o.testSizeMB = 10; }},
        AcceptedCase{"LargestSizeWithoutMemoryRuns",
                     {"--size-mb", "99999", "--no-memory"},
                     [](BenchOptions& o) {
                         // The largest size that is accepted; 100000 is among the refused cases.
                         o.testSizeMB = 99999;
                         // The memory runs have to be off for a file this large: 25000 MB without
                         // --no-memory is already refused.
                         o.measureMemory = false;
                     }},
        AcceptedCase{"Rounds", {"--pairs", "7"}, [](BenchOptions& o) { o.pairs = 7; }},
        AcceptedCase{"FirstCpu", {"--cpu", "0"}, [](BenchOptions& o) { o.cpu = 0; }},
        AcceptedCase{"OtherCpu", {"--cpu", "3"}, [](BenchOptions& o) { o.cpu = 3; }},
        AcceptedCase{"RandomReadWrite",
                     {"--random", "rw"},
                     [](BenchOptions& o) { o.randomReadWrite = true; }},
        AcceptedCase{"RandomRead", {"--random", "read"}, [](BenchOptions&) {}},
        AcceptedCase{"Directory",
                     {"--dir", "/mnt/disk"},
                     [](BenchOptions& o) { o.directory = "/mnt/disk"; }},
        AcceptedCase{
            "Zram", {"--ram-device", "zram"}, [](BenchOptions& o) { o.ramDevice = "zram"; }},
        AcceptedCase{
            "LoopInTmpfs", {"--ram-device", "loop"}, [](BenchOptions& o) { o.ramDevice = "loop"; }},
        AcceptedCase{"JsonAndFio",
                     {"--json", "out.json", "--fio", "/opt/fio"},
                     [](BenchOptions& o) {
                         o.jsonPath = "out.json";
                         o.fioProgram = "/opt/fio";
                     }},
        AcceptedCase{"SmokeIsSmallAndRunsBothOrders",
                     {"--smoke"},
                     [](BenchOptions& o) {
                         // On its own --smoke also chooses the size and the number of pairs, so
                         // three fields change for one option.
                         o.smoke = true;
                         o.testSizeMB = kSmokeTestSizeMB;
                         o.pairs = 2;
                     }},
        AcceptedCase{"SmokeKeepsWhatIsGiven",
                     {"--smoke", "--size-mb", "64", "--pairs", "3"},
                     [](BenchOptions& o) {
                         // Values given on the command line win over those --smoke would choose,
                         // while the smoke flag itself stays set.
                         o.smoke = true;
                         o.testSizeMB = 64;
                         o.pairs = 3;
                     }},
        AcceptedCase{"AtDepth",
                     {"--depth", "32"},
                     [](BenchOptions& o) {
                         // A depth does two things: it is stored, and it switches the bench to the
                         // comparison at depth.
                         o.atDepth = true;
                         o.depth = 32;
                     }},
        // Threads alone compare at depth 1 on each.
        AcceptedCase{"ThreadsAtDepthOne",
                     {"--threads", "4"},
                     [](BenchOptions& o) {
                         // The depth is not listed as a change, so it has to keep its default
                         // value.
                         o.atDepth = true;
                         o.threads = 4;
                     }},
        AcceptedCase{"DeepestOnMostThreads",
                     {"--depth", "1024", "--threads", "64"},
                     [](BenchOptions& o) {
                         // Both limits at once, each of them still accepted; 1025 and 65 are
                         // refused below.
                         o.atDepth = true;
                         o.depth = 1024;
                         o.threads = 64;
                     }},
        AcceptedCase{"AtDepthForLonger",
                     {"--depth", "32", "--seconds", "10"},
                     [](BenchOptions& o) {
                         // A duration is accepted here because a depth comes with it; --seconds
                         // alone is refused.
                         o.atDepth = true;
                         o.depth = 32;
                         o.secondsPerPhase = 10;
                     }},
        // The memory runs belong to the window's comparison, not to the one at depth.
        AcceptedCase{"AtDepthOnALargeFile",
                     {"--depth", "8", "--size-mb", "40000"},
                     [](BenchOptions& o) {
                         // No --no-memory is needed at 40000 MB, although the window's comparison
                         // refuses 25000 without it. measureMemory keeps its default, so the
                         // parser must not turn it off silently.
                         o.atDepth = true;
                         o.depth = 8;
                         o.testSizeMB = 40000;
                     }},
        AcceptedCase{"OneTimedVarnelRunAtDepth",
                     {"--varnel-at-depth-once", "--dir", "/d", "--depth", "32", "--seconds", "2"},
                     [](BenchOptions& o) {
                         // This role needs both a directory and a depth, and two refused cases
                         // leave out one of them each. The depth still sets atDepth as it does
                         // elsewhere.
                         o.varnelAtDepthOnce = true;
                         o.directory = "/d";
                         o.atDepth = true;
                         o.depth = 32;
                         o.secondsPerPhase = 2;
                     }},
        AcceptedCase{"OneVarnelRun",
                     {"--varnel-once", "--dir", "/d", "--size-mb", "20"},
                     [](BenchOptions& o) {
                         // The directory is required in this role, so it is part of the shortest
                         // command line that works.
                         o.varnelOnce = true;
                         o.directory = "/d";
                         o.testSizeMB = 20;
                     }},
        AcceptedCase{"OneVarnelRunWithTheBareLoopFirst",
                     {"--varnel-once", "--dir", "/d", "--bare-file", "/d/bare.dat", "--bare-first"},
                     [](BenchOptions& o) {
                         // The two bare loop options are accepted only together with
                         // --varnel-once, so all of them appear in this case.
                         o.varnelOnce = true;
                         o.directory = "/d";
                         o.bareFile = "/d/bare.dat";
                         o.bareFirst = true;
                     }}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    // Compared as a substring, so the wording around it can change without touching the case.
    const char* reason; // a part of the message
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedOptions : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOptions, StopWithAReasonAndTheUsage) {
    const RefusedCase& c = GetParam();
    const ParsedOptions parsed = Parse(c.arguments);
    // No options means that the caller must not run anything; exitCode and message are then all it
    // has to act on.
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_TRUE(parsed.message.contains(QString::fromUtf8(c.reason)))
        << parsed.message.toStdString();
    // The usage is recognised by one option that it lists. The help test below goes through a
    // longer list.
    EXPECT_TRUE(parsed.message.contains("--block-kb"))
        << "no usage: " << parsed.message.toStdString();
}

// Limits are tried one step outside what is accepted: 9 and 100000 MB, a depth of 1025, 65
// threads. A block of 10241 KB is one more than the 10 * 1024 = 10240 KB of its file.
// SizeOverFiveDigits carries --no-memory so that the limit on memory runs cannot be what refuses
// it. In the cases about combinations each value is acceptable by itself, and only the pairing, or
// the option left out, is at fault.
INSTANTIATE_TEST_SUITE_P(
    Bench, RefusedOptions,
    testing::Values(
        RefusedCase{"SizeBelowTheWindowsLeast", {"--size-mb", "9"}, "--size-mb"},
        RefusedCase{"SizeOverFiveDigits", {"--size-mb", "100000", "--no-memory"}, "--size-mb"},
        RefusedCase{"SizeNotANumber", {"--size-mb", "1G"}, "--size-mb"},
        RefusedCase{"ZeroBlock", {"--block-kb", "0"}, "--block-kb"},
        RefusedCase{"NoRounds", {"--pairs", "0"}, "--pairs"},
        RefusedCase{"MissingValue", {"--pairs"}, "--pairs"},
        RefusedCase{"NegativeCpu", {"--cpu", "-1"}, "--cpu"},
        RefusedCase{"CpuNotANumber", {"--cpu", "first"}, "--cpu"},
        RefusedCase{"UnknownRandomMode", {"--random", "write"}, "--random"},
        RefusedCase{"UnknownRamDevice", {"--ram-device", "brd"}, "--ram-device"},
        RefusedCase{"RamDeviceAndDirectory", {"--ram-device", "zram", "--dir", "/d"}, "--dir"},
        RefusedCase{"UnknownOption", {"--sizemb", "10"}, "--sizemb"},
        RefusedCase{"BlockLargerThanFile",
                    {"--size-mb", "10", "--block-kb", "10241"},
                    "The block may not be larger than the test file."},
        RefusedCase{"MemoryRunTooLarge", {"--size-mb", "25000"}, "--no-memory"},
        RefusedCase{"ColonInDirectory", {"--dir", "/mnt/a:b"}, "colon"},
        RefusedCase{
            "OneVarnelRunWithoutDirectory", {"--varnel-once"}, "--varnel-once needs --dir."},
        RefusedCase{"NoDepth", {"--depth", "0"}, "--depth"},
        RefusedCase{"DeeperThanTheEngine", {"--depth", "1025"}, "--depth"},
        RefusedCase{"MoreThreadsThanTheEngine", {"--threads", "65"}, "--threads"},
        RefusedCase{"DepthWithReadWrite",
                    {"--depth", "8", "--random", "rw"},
                    "--depth and --threads run Varnel's read-only random phase"},
        RefusedCase{"SecondsWithoutDepth", {"--seconds", "5"}, "--seconds times the phases"},
        RefusedCase{"NoSeconds", {"--depth", "4", "--seconds", "0"}, "--seconds"},
        RefusedCase{"TimedVarnelRunWithoutDepth",
                    {"--varnel-at-depth-once", "--dir", "/d"},
                    "--varnel-at-depth-once needs --depth and --dir."},
        RefusedCase{"TimedVarnelRunWithoutDirectory",
                    {"--varnel-at-depth-once", "--depth", "4"},
                    "--varnel-at-depth-once needs --depth and --dir."},
        RefusedCase{"BareLoopOutsideAVarnelRun",
                    {"--bare-file", "/d/bare.dat"},
                    "--bare-file and --bare-first need --varnel-once."}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Help gives no options, like a refusal, so the caller stops in both cases; only the exit code, 0
// here and 2 there, tells them apart.
TEST(BenchOptions, HelpIsTheUsageAndSucceeds) {
    const ParsedOptions parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.exitCode, 0);
    // A new option meant for users belongs in this list, and one that only the bench passes to its
    // children in the list below, which must stay out of the usage.
    for (const char* option :
         {"--dir", "--ram-device", "--size-mb", "--block-kb", "--pairs", "--cpu", "--random",
          "--no-memory", "--json", "--fio", "--depth", "--threads", "--seconds", "--smoke"})
        EXPECT_TRUE(parsed.message.contains(option)) << option;
    // The children's roles are the bench's own business.
    for (const char* option :
         {"--varnel-once", "--varnel-at-depth-once", "--bare-file", "--bare-first"})
        EXPECT_FALSE(parsed.message.contains(option)) << option;
}

} // namespace
