// The record as people read it: the storage line, the verdict line and the block they paste.
#include "engine/record_text.h"
#include "sample_records.h"
#include "support/case_names.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

// The text serves twice: as the expected output and, through CaseName, as the source of the test's
// name.
struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.text;
}

class SizeTable : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTable, WritesBinaryUnits) {
    EXPECT_EQ(SizeText(GetParam().bytes), GetParam().text);
}

// Units step by 1024 and a whole number drops its decimal: 1536 / 1024 gives "1.5 KiB", while 256
// << 30 gives "256 GiB". A disk sold by powers of ten reads smaller: 1000204886016 / 2^30 is
// 931.51, so "931.5 GiB", and 2000398934016 / 2^40 is 1.819, so "1.8 TiB".
INSTANTIATE_TEST_SUITE_P(
    Sizes, SizeTable,
    testing::Values(SizeCase{0, "0 B"}, SizeCase{512, "512 B"}, SizeCase{1536, "1.5 KiB"},
                    SizeCase{256ull << 30, "256 GiB"}, SizeCase{1000204886016, "931.5 GiB"},
                    SizeCase{2000398934016, "1.8 TiB"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return CaseName(info.param.text); });

// The name stands apart from the text because gtest allows only letters, digits and underscores in
// a test name, and the texts hold spaces, dots and "µ".
struct DurationCase {
    const char* name;
    double microseconds;
    const char* text;
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const DurationCase& c, std::ostream* os) {
    *os << c.name;
}

class DurationTable : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationTable, WritesThreeFiguresWithTheirUnit) {
    EXPECT_EQ(DurationText(GetParam().microseconds), GetParam().text);
}

// The unit is chosen after rounding: 999.7 µs would round to 1000 µs, so it reads "1.00 ms".
// Microseconds get one decimal below ten (4.24 gives "4.2 µs") and none above (61.2 gives "61
// µs"). Milliseconds keep three figures: 1250 µs is "1.25 ms", 12540 µs is "12.5 ms" and 250400 µs
// is "250 ms". Sixty seconds stay in seconds.
INSTANTIATE_TEST_SUITE_P(
    Durations, DurationTable,
    testing::Values(DurationCase{"OneMicrosecond", 1.0, "1.0 µs"},
                    DurationCase{"BelowTen", 4.24, "4.2 µs"}, DurationCase{"Tens", 61.2, "61 µs"},
                    DurationCase{"Hundreds", 410.0, "410 µs"},
                    DurationCase{"RoundsUpToAMillisecond", 999.7, "1.00 ms"},
                    DurationCase{"Milliseconds", 1250.0, "1.25 ms"},
                    DurationCase{"TensOfMilliseconds", 12'540.0, "12.5 ms"},
                    DurationCase{"HundredsOfMilliseconds", 250'400.0, "250 ms"},
                    DurationCase{"AMinute", 60e6, "60.0 s"}),
    [](const testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

// Each figure picks its own unit, so one line can mix them: the maximum of 1250 µs reads "1.25 ms"
// beside a mean of 72.4 µs that reads "72 µs". The mean comes last, whatever the order in which
// the fields are set.
TEST(RecordText, LatencyLineNamesTheMedianAndTheTail) {
    LatencySummary latency;
    latency.count = 1000;
    latency.p50Us = 61.0;
    latency.p99Us = 180.0;
    latency.p999Us = 410.0;
    latency.maxUs = 1250.0;
    latency.meanUs = 72.4;
    EXPECT_EQ(LatencyLine(latency),
              "latency: p50 61 µs · p99 180 µs · p99.9 410 µs · max 1.25 ms · mean 72 µs");
}

// A percentile the count does not support reads "-", and the count stands after the last such.
struct LatencyCase {
    // Which percentiles are present is set by hand here and not worked out from the count, so the
    // table tests the wording of the line and not the rule that leaves a percentile out.
    const char* name;
    std::uint64_t count;
    int percentilesGiven; // of p50, p99 and p99.9, in order
    const char* line;
};

// gtest finds PrintTo by the namespace of its argument, so each overload has to stay in the same
// namespace as its type.
void PrintTo(const LatencyCase& c, std::ostream* os) {
    *os << c.name;
}

class LatencyLineTable : public testing::TestWithParam<LatencyCase> {};

TEST_P(LatencyLineTable, ShowsOnlyThePercentilesTheCountSupports) {
    const LatencyCase& c = GetParam();
    LatencySummary latency;
    latency.count = c.count;
    latency.maxUs = 19440.0;
    latency.meanUs = 340.0;
    const double figures[] = {61.0, 7323.0, 12500.0};
    // Pointers to the three optionals, in the order of the figures, let the loop fill the first
    // few and leave the others empty. With percentilesGiven at 2, p50 and p99 get values, and
    // p999Us stays empty and prints as "-".
    std::optional<double>* given[] = {&latency.p50Us, &latency.p99Us, &latency.p999Us};
    for (int i = 0; i < c.percentilesGiven; ++i)
        *given[i] = figures[i];
    EXPECT_EQ(LatencyLine(latency), c.line);
}

// The count is shown once even where several percentiles are missing: with 50 operations both p99
// and p99.9 read "-", and "(50 ops)" follows the second. A full set shows no count, and a single
// operation reads "1 op". The maximum and the mean are given for every count, down to one.
INSTANTIATE_TEST_SUITE_P(
    Counts, LatencyLineTable,
    testing::Values(
        LatencyCase{"AThousand", 1000, 3,
                    "latency: p50 61 µs · p99 7.32 ms · p99.9 12.5 ms · max 19.4 ms · mean 340 µs"},
        LatencyCase{
            "FiveHundredTwelve", 512, 2,
            "latency: p50 61 µs · p99 7.32 ms · p99.9 - (512 ops) · max 19.4 ms · mean 340 µs"},
        LatencyCase{"Fifty", 50, 1,
                    "latency: p50 61 µs · p99 - · p99.9 - (50 ops) · max 19.4 ms · mean 340 µs"},
        LatencyCase{"One", 1, 0,
                    "latency: p50 - · p99 - · p99.9 - (1 op) · max 19.4 ms · mean 340 µs"}),
    [](const testing::TestParamInfo<LatencyCase>& info) { return std::string(info.param.name); });

// Each completed phase with latency figures has its line in the block, under its result line.
TEST(RecordText, BlockHasOneLatencyLinePerPhase) {
    const RunRecord record = sample::AtDepth();
    const std::string text = RecordText(record);
    for (const PhaseRecord& phase : record.runs[0].phases) {
        // The newline makes the match run to the end of the line, so the text compared next begins
        // exactly where the following line does.
        const std::string resultLine = PhaseResultLine(phase) + "\n";
        const std::size_t at = text.find(resultLine);
        // Has to stop the test: npos plus the length of the line would wrap round to a small
        // offset, and the comparison below would look at unrelated text.
        ASSERT_NE(at, std::string::npos) << text;
        // The dereference relies on each phase of this sample having latency figures; a phase
        // without them cannot go through this loop.
        const std::string latencyLine = "  " + LatencyLine(*phase.latency) + "\n";
        // Compares only the text right behind the result line, so a latency line that stands
        // elsewhere in the block does not satisfy it.
        EXPECT_EQ(text.substr(at + resultLine.size(), latencyLine.size()), latencyLine) << text;
    }
    // Counts the latency lines over the whole block, which catches one that is repeated or stands
    // where no phase asked for it. The loop above would miss both.
    std::size_t lines = 0;
    for (std::size_t at = text.find("latency: "); at != std::string::npos;
         at = text.find("latency: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(RecordText(sample::Complete()).find("latency: "), std::string::npos)
        << "a record without figures has no latency line";
}

// A partition on a single disk: the device is sda2 and the disk sda, so the line reads "sda2 of
// sda". The partition layer is not listed in brackets as the layers of the encrypted mirror are,
// and the vendor "ATA" is left out of the expected line.
StorageIdentity SataPartition() {
    StorageIdentity storage;
    storage.path = "/srv/data";
    storage.fileSystemType = "xfs";
    storage.device = "sda2";
    storage.layers = {{"sda2", "partition", ""}};
    DiskIdentity disk;
    disk.name = "sda";
    disk.vendor = "ATA";
    disk.model = "Samsung SSD 870";
    disk.sizeBytes = 1000204886016;
    disk.transport = Transport::Sata;
    // The rate is held as text and as bits per second; the storage line shows the text.
    disk.link = LinkRate{"6.0 Gbit/s", 6000000000};
    storage.disks = {disk};
    return storage;
}

// Device and disk have the same name, so the line says "loop3" once, with no "of". No model and no
// link are set and the line leaves no gap for them; the backing file takes their place.
StorageIdentity LoopFile() {
    StorageIdentity storage;
    storage.path = "/mnt/image";
    storage.fileSystemType = "ext4";
    storage.device = "loop3";
    DiskIdentity disk;
    disk.name = "loop3";
    disk.sizeBytes = 100 * sample::kMB;
    disk.transport = Transport::Loop;
    disk.backingFile = "/var/tmp/disk.img";
    storage.disks = {disk};
    return storage;
}

// Only the folder and the device are known. With no disk and no file system type, the line stops
// after the device and says that the file system is unknown.
StorageIdentity UnexaminedDevice() {
    StorageIdentity storage;
    storage.path = "/mnt/x";
    storage.device = "sdz";
    return storage;
}

struct StorageCase {
    const char* name;
    // A function and not a value, so the identity is built when its test runs and not while the
    // table is set up. The lambdas in the table fit because they capture nothing.
    StorageIdentity (*make)();
    const char* line;
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const StorageCase& c, std::ostream* os) {
    *os << c.name;
}

class StorageTable : public testing::TestWithParam<StorageCase> {};

TEST_P(StorageTable, NamesFolderDiskAndFileSystem) {
    EXPECT_EQ(StorageLine(GetParam().make()), GetParam().line);
}

// The shape of the line follows the number of disks. One disk is described after a colon; two are
// joined by "and", each with its own details in brackets, as they can differ: here one link runs
// at 480 Mbit/s and the other at 5.0 Gbit/s. The file system comes last in both shapes, and tmpfs
// has "no block device" in place of a name.
INSTANTIATE_TEST_SUITE_P(
    Storage, StorageTable,
    testing::Values(
        StorageCase{"virtio", sample::VirtioDisk, "/var/tmp on vda: virtio, 256 GiB, ext4"},
        StorageCase{"tmpfs", [] { return sample::Tmpfs().storage; },
                    "/tmp on no block device: tmpfs"},
        StorageCase{"sataPartition", SataPartition,
                    "/srv/data on sda2 of sda: sata 6.0 Gbit/s, Samsung SSD 870, 931.5 GiB, xfs"},
        StorageCase{"encryptedMirror", [] { return sample::Layered().storage; },
                    "/home/user on dm-1 (lvm, dm-crypt, md raid1) of sdb (usb 480 Mbit/s, WD "
                    "Elements 25A3, 1.8 TiB) and sdc (usb 5.0 Gbit/s, WD Elements 25A3, 1.8 TiB), "
                    "ext4"},
        StorageCase{"loop", LoopFile,
                    "/mnt/image on loop3: loop, file /var/tmp/disk.img, 100 MiB, ext4"},
        StorageCase{"unexamined", UnexaminedDevice, "/mnt/x on sdz, file system unknown"}),
    [](const testing::TestParamInfo<StorageCase>& info) { return std::string(info.param.name); });

// An empty string means that there is no line to print. The first phase gives one although it
// completed, and so does a phase of the aborted run; the random phase, where the disk moved 3% of
// the bytes, gets the explanation.
TEST(VerdictLine, OnlyForAVerdictOtherThanDisk) {
    const RunRecord record = sample::Complete();
    EXPECT_EQ(VerdictLine(record.runs[0].phases[0]), "");
    EXPECT_EQ(VerdictLine(record.runs[0].phases[2]),
              "cache: the disk moved 3% of these bytes; the figure is mostly the cache's");
    EXPECT_EQ(VerdictLine(sample::Aborted().runs[0].phases[1]), "");
}

// A run that was not the classic one says how it ran; the classic one says nothing of it.
struct DepthCase {
    // The ending is what follows the sentence common to all cases, so an empty one means that the
    // line stops after "random read/write".
    const char* name;
    DepthSettings depth;
    IoEngine engine;
    const char* ending; // after "random read/write"
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsLineDepth : public testing::TestWithParam<DepthCase> {};

// Only the depth and the engine differ from the sample settings, so the first part of the line can
// be spelled out once for all cases.
TEST_P(SettingsLineDepth, NamesDepthThreadsAndEngine) {
    RecordSettings settings = sample::Settings();
    settings.depth = GetParam().depth;
    settings.engine = GetParam().engine;
    EXPECT_EQ(
        SettingsLine(settings),
        std::string("Test size 1024 MB, block size 64 KB, cache disabled, random read/write") +
            GetParam().ending);
}

// The engine matters as well as the numbers: {1, 1} adds nothing with the classic engine but is
// spelled out with io_uring. The depth is counted per thread, so {32, 2} reads "32 in flight on
// each of 2 threads", and a single thread reads "on one thread".
INSTANTIATE_TEST_SUITE_P(
    Runs, SettingsLineDepth,
    testing::Values(
        DepthCase{"Classic", {1, 1}, IoEngine::Classic, ""},
        DepthCase{"ThirtyTwoOnTwo",
                  {32, 2},
                  IoEngine::IoUring,
                  ", 32 in flight on each of 2 threads (io_uring)"},
        DepthCase{"EightOnOne", {8, 1}, IoEngine::Threads, ", 8 in flight on one thread (threads)"},
        DepthCase{"OneOnFour",
                  {1, 4},
                  IoEngine::IoUring,
                  ", 1 in flight on each of 4 threads (io_uring)"},
        DepthCase{"OneAtATimeThroughTheRing",
                  {1, 1},
                  IoEngine::IoUring,
                  ", 1 in flight on one thread (io_uring)"}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// The threads engine's cap: the settings line says what ran, the next line what was asked and
// why; the write that allocated as it went says so under its figures, one that did not, nothing.
TEST(RecordText, SaysWhatRanWhereItWasNotWhatWasAsked) {
    // The numbers fit the cap: 512 in flight on each of 2 threads makes 1024, the most this engine
    // runs, where the 1024 asked on each of 2 would make 2048. The two lines are matched as one
    // string, so their order is tested too.
    const RunRecord capped = sample::CappedThreads();
    const std::string text = RecordText(capped);
    EXPECT_NE(text.find("random read/write, 512 in flight on each of 2 threads (threads)\n"
                        "Asked 1024 in flight on each of 2 threads; 512 in flight on each of 2 "
                        "threads ran: the threads engine runs at most 1024 threads\n"),
              std::string::npos)
        << text;
    // The result, the latency and the file space are matched as one run of text, which fixes their
    // order and lets nothing stand between them.
    const PhaseRecord& write = capped.runs[0].phases[0];
    EXPECT_NE(text.find(PhaseResultLine(write) + "\n  " + LatencyLine(*write.latency) +
                        "\n  file space: length only: the file system could not allocate the "
                        "file before the timed writes, so they allocated it as they went\n"),
              std::string::npos)
        << text;
    // The write ran 512 operations, too few for a p99.9, so the dash of LatencyLineTable has to
    // reach the whole block as well.
    EXPECT_NE(text.find("p99.9 - (512 ops)"), std::string::npos) << text;
    // The counterpart: a run that got what it asked for mentions neither the request nor the file
    // space.
    const std::string asAsked = RecordText(sample::AtDepth());
    EXPECT_EQ(asAsked.find("Asked "), std::string::npos) << asAsked;
    EXPECT_EQ(asAsked.find("file space"), std::string::npos) << asAsked;
}

// A phase of under half a second says so beside its line, judged on its ns where it has them.
struct ShortCase {
    // The nanoseconds are optional, as not every phase has them; an empty note means that nothing
    // is said.
    const char* name;
    PhaseEnd end;
    std::uint32_t elapsedMs;
    std::optional<std::uint64_t> elapsedNs;
    const char* note;
};

void PrintTo(const ShortCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortPhase : public testing::TestWithParam<ShortCase> {};

// Starts from a completed sample phase and replaces its end and its times, so the cases differ in
// nothing else.
TEST_P(ShortPhase, SaysItIsTooShortToTrustAndWhatLengthensIt) {
    PhaseRecord phase = sample::Complete().runs[0].phases[0];
    phase.end = GetParam().end;
    phase.elapsedMs = GetParam().elapsedMs;
    phase.elapsedNs = GetParam().elapsedNs;
    EXPECT_EQ(ShortPhaseLine(phase, kLongerRun), GetParam().note);
}

// The limit itself is long enough: 500 ms gives no note. Where both times are present the
// nanoseconds decide, so 499 ms with 500,000,000 ns is not short, while 499,400,000 ns is and
// prints as "0.499 s". An aborted phase gets no note however short it was.
INSTANTIATE_TEST_SUITE_P(
    Phases, ShortPhase,
    testing::Values(
        ShortCase{"ByItsMs", PhaseEnd::Done, 148, std::nullopt,
                  "too short to trust: 0.148 s, under 0.5 s; a larger test size (--size-mb) "
                  "makes it longer"},
        ShortCase{"ByItsNs", PhaseEnd::Done, 499, 499'400'000,
                  "too short to trust: 0.499 s, under 0.5 s; a larger test size (--size-mb) "
                  "makes it longer"},
        ShortCase{"ItsNsOverItsMs", PhaseEnd::Done, 499, 500'000'000, ""},
        ShortCase{"HalfASecond", PhaseEnd::Done, 500, std::nullopt, ""},
        ShortCase{"Aborted", PhaseEnd::Aborted, 148, std::nullopt, ""}),
    [](const testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

// Shortens the middle phase alone. The expected text runs on to "Random access:", which places the
// note between that phase and the next one.
TEST(RecordText, PutsTheShortNoteBesideThePhasesLine) {
    RunRecord record = sample::Complete();
    record.runs[0].phases[1].elapsedMs = 31;
    const std::string text = RecordText(record);
    EXPECT_NE(text.find(PhaseResultLine(record.runs[0].phases[1]) +
                        "\n  too short to trust: 0.031 s, under 0.5 s; a larger test size "
                        "(--size-mb) makes it longer\nRandom access:"),
              std::string::npos)
        << text;
    // Searches again from one character past the first hit; finding nothing shows that the note
    // appears once.
    EXPECT_EQ(text.find("too short", text.find("too short") + 1), std::string::npos)
        << "only the short phase says so: " << text;
}

// Sets the options in two steps: first the plain sample, then the enabled cache with both extras
// and no random writes. The field is spelled "optimise", but the line prints "optimize".
TEST(SettingsLine, NamesFlushAndOptimizeWithTheCache) {
    RecordSettings settings = sample::Settings();
    EXPECT_EQ(SettingsLine(settings),
              "Test size 1024 MB, block size 64 KB, cache disabled, random read/write");
    settings.cacheMode = CacheMode::Enabled;
    settings.flush = true;
    settings.optimise = true;
    settings.randomReadWrite = false;
    EXPECT_EQ(SettingsLine(settings), "Test size 1024 MB, block size 64 KB, cache enabled with "
                                      "flush and optimize, random read");
}

// The local time of a fixed zone, five and a half hours east of UTC, set for one test.
class IndiaTime : public testing::Test {
protected:
    // qgetenv returns an empty array both for a variable that is empty and for one that is not
    // set, so hadZone_ records which it was.
    void SetUp() override {
        saved_ = qgetenv("TZ");
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        // POSIX counts the offset westward, so the minus sign puts the zone east of UTC: 14:05:09
        // UTC is 19:35:09 here. With a plus the clock would be wrong by eleven hours.
        qputenv("TZ", "IST-5:30");
    }
    // The environment belongs to the whole process, so without this later tests would run in the
    // changed zone. gtest calls it even when the test body has failed.
    void TearDown() override {
        if (hadZone_)
            qputenv("TZ", saved_);
        else
            qunsetenv("TZ");
    }

private:
    QByteArray saved_;
    bool hadZone_ = false;
};

TEST_F(IndiaTime, RecordTextIsTheBlockPeoplePaste) {
    const std::string rule(72, '-');
    // Compares the whole block, so any added line, space or change of order fails here. The random
    // figures come from unrounded sizes: 1638 blocks of 64 KB are 102.375 MB, printed as "102MB",
    // and over 3.00 s they give 34.1 MB and 546.0 operations per second. The write follows the
    // same way: 16384 blocks in 12.34 s are 1327.7 per second.
    EXPECT_EQ(RecordText(sample::Complete()),
              rule +
                  "\n"
                  "Varnel 2.10.16.222, 2026-12-17 19:35:09\n" +
                  rule +
                  "\n"
                  "/var/tmp on vda: virtio, 256 GiB, ext4\n"
                  "Test size 1024 MB, block size 64 KB, cache disabled, random read/write\n"
                  "Sequential write: 1024MB in 12.34s = 83.0MB per second, 1327.7 operations "
                  "per second, device moved 100%\n"
                  "Sequential read: 1024MB in 10.00s = 102.4MB per second, 1638.4 operations "
                  "per second, device moved 100%\n"
                  "Random access: 102MB in 3.00s = 34.1MB per second, 546.0 operations per "
                  "second, device moved 3%\n"
                  "  cache: the disk moved 3% of these bytes; the figure is mostly the cache's\n" +
                  rule +
                  "\n"
                  "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-28-amd64\n");
}

// The newlines on both sides make this a whole line: a failed phase shows its reason in brackets
// and no figures.
TEST(RecordText, GivesTheReasonOfAFailure) {
    const std::string text = RecordText(sample::Failed());
    EXPECT_NE(text.find("\nSequential write: Aborted... (Permission denied)\n"), std::string::npos)
        << text;
}

TEST(RecordText, ListsEveryRunAndTheMedians) {
    const std::string text = RecordText(sample::FourRuns());
    EXPECT_NE(text.find("\nRun 4 of 4\nSequential write: 1024MB in 12.34s"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nMedian of 4 runs: write 95.0MB per second, read 102.4MB per second, "
                        "random 34.1MB per second\n"),
              std::string::npos)
        << text;
}

} // namespace
