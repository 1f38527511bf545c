// The run record's JSON: everything written reads back, rates as the lines print them, the
// median of an even count, and documents that are not a record refused with their reason.
#include "engine/latency_histogram.h"
#include "engine/phase_record.h"
#include "engine/record_json.h"
#include "engine/record_median.h"
#include "sample_records.h"

#include <fstream>
#include <gtest/gtest.h>

#include <ostream>
#include <regex>

namespace {

using Json = nlohmann::json;

// Rates are kept to the decimal the lines print; everything else exactly.
void ExpectSameRate(const std::optional<double>& read, const std::optional<double>& written,
                    const char* what) {
    // An ASSERT in a void helper returns from that helper alone, so a missing rate is reported
    // here and the caller still compares its remaining fields. It also has to come first: with
    // read set and written empty, the dereference below would be undefined.
    ASSERT_EQ(read.has_value(), written.has_value()) << what;
    if (read) {
        // Half of the last printed decimal. A rate of 82.98 is written as 83.0 and reads back 0.02
        // away, which passes; a value rounded to the wrong tenth, such as 82.9, is 0.08 away and
        // fails.
        EXPECT_NEAR(*read, *written, 0.05) << what;
    }
}

// Compares two phases field by field with EXPECT, so one run of the test lists several differences
// at once. ASSERT stands where the code below it would otherwise dereference an empty optional or
// index past the end of a vector.
void ExpectSamePhase(const PhaseRecord& read, const PhaseRecord& written) {
    EXPECT_EQ(read.phase, written.phase);
    EXPECT_EQ(read.end, written.end);
    EXPECT_EQ(read.bytes, written.bytes);
    EXPECT_EQ(read.elapsedMs, written.elapsedMs);
    EXPECT_EQ(read.elapsedNs, written.elapsedNs);
    EXPECT_EQ(read.spaceAllocated, written.spaceAllocated);
    ExpectSameRate(read.mbPerSecond, written.mbPerSecond, "mbPerSecond");
    ExpectSameRate(read.operationsPerSecond, written.operationsPerSecond, "operationsPerSecond");
    ExpectSameRate(read.microsecondsPerOperation, written.microsecondsPerOperation,
                   "microsecondsPerOperation");
    EXPECT_EQ(read.deviceBytes, written.deviceBytes);
    EXPECT_EQ(read.verdict, written.verdict);
    EXPECT_EQ(read.verdictText, written.verdictText);
    EXPECT_EQ(read.line, written.line);
    EXPECT_EQ(read.error, written.error);
    // Both sides must agree on having latency figures before the block below reads through both
    // optionals, since it tests read.latency alone. On a mismatch the function returns here, and
    // the queue depth and the samples of this phase go uncompared.
    ASSERT_EQ(read.latency.has_value(), written.latency.has_value());
    if (read.latency) {
        EXPECT_EQ(read.latency->count, written.latency->count);
        // The mean and the maximum are compared as doubles within a few units in the last place,
        // while the percentiles use plain equality. Where a percentile is an empty optional, that
        // equality also demands that the other side is empty, so a null that came back as 0 would
        // fail.
        EXPECT_DOUBLE_EQ(read.latency->meanUs, written.latency->meanUs);
        // Two decimals of a µs each, and none where the count supported none.
        EXPECT_EQ(read.latency->p50Us, written.latency->p50Us);
        EXPECT_EQ(read.latency->p90Us, written.latency->p90Us);
        EXPECT_EQ(read.latency->p99Us, written.latency->p99Us);
        EXPECT_EQ(read.latency->p999Us, written.latency->p999Us);
        EXPECT_EQ(read.latency->p9999Us, written.latency->p9999Us);
        EXPECT_DOUBLE_EQ(read.latency->maxUs, written.latency->maxUs);
    }
    EXPECT_EQ(read.deviceQueueDepth, written.deviceQueueDepth);
    // The loop runs over read.samples and indexes written.samples with the same i, so unequal
    // lengths have to stop the function before it starts. Two empty lists pass.
    ASSERT_EQ(read.samples.size(), written.samples.size());
    for (std::size_t i = 0; i < read.samples.size(); ++i) {
        EXPECT_EQ(read.samples[i].elapsedMs, written.samples[i].elapsedMs);
        EXPECT_EQ(read.samples[i].bytes, written.samples[i].bytes);
    }
}

// Compares one disk. The link is optional: its absence must survive the round trip just as its
// text and its bit rate do, and the ASSERT on has_value keeps the block below from reading a link
// that written lacks.
void ExpectSameDisk(const DiskIdentity& read, const DiskIdentity& written) {
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.vendor, written.vendor);
    EXPECT_EQ(read.model, written.model);
    EXPECT_EQ(read.sizeBytes, written.sizeBytes);
    EXPECT_EQ(read.rotational, written.rotational);
    EXPECT_EQ(read.logicalSectorBytes, written.logicalSectorBytes);
    EXPECT_EQ(read.physicalSectorBytes, written.physicalSectorBytes);
    EXPECT_EQ(read.transport, written.transport);
    ASSERT_EQ(read.link.has_value(), written.link.has_value());
    if (read.link) {
        EXPECT_EQ(read.link->text, written.link->text);
        EXPECT_EQ(read.link->bitsPerSecond, written.link->bitsPerSecond);
    }
    EXPECT_EQ(read.backingFile, written.backingFile);
}

// Compares the part of a record that a sustained write adds. Positions and times must be equal to
// the byte and the millisecond, while the rates of plateaus and falls go through ExpectSameRate
// and its tolerance of 0.05. Each list is checked for its length before it is indexed, and a wrong
// length ends the comparison there.
void ExpectSameSustained(const SustainedFacts& read, const SustainedFacts& written) {
    EXPECT_EQ(read.plannedBytes, written.plannedBytes);
    EXPECT_EQ(read.reserveBytes, written.reserveBytes);
    EXPECT_EQ(read.freeBytesBefore, written.freeBytesBefore);
    EXPECT_EQ(read.end, written.end);
    ASSERT_EQ(read.temperatures.size(), written.temperatures.size());
    for (std::size_t i = 0; i < read.temperatures.size(); ++i) {
        EXPECT_EQ(read.temperatures[i].elapsedMs, written.temperatures[i].elapsedMs);
        EXPECT_EQ(read.temperatures[i].celsius, written.temperatures[i].celsius);
    }
    // Plateaus, falls and stalls are the three lists of the curve's reading. They are compared by
    // position, so the order in which they were written has to survive as well as their contents.
    ASSERT_EQ(read.reading.plateaus.size(), written.reading.plateaus.size());
    for (std::size_t i = 0; i < read.reading.plateaus.size(); ++i) {
        const CurvePlateau& a = read.reading.plateaus[i];
        const CurvePlateau& b = written.reading.plateaus[i];
        EXPECT_EQ(a.startBytes, b.startBytes);
        EXPECT_EQ(a.endBytes, b.endBytes);
        EXPECT_EQ(a.startMs, b.startMs);
        EXPECT_EQ(a.endMs, b.endMs);
        // The label says which kind of rate differed but not which plateau: the index is not in
        // the failure message.
        ExpectSameRate(a.mbPerSecond, b.mbPerSecond, "plateau");
    }
    ASSERT_EQ(read.reading.falls.size(), written.reading.falls.size());
    for (std::size_t i = 0; i < read.reading.falls.size(); ++i) {
        EXPECT_EQ(read.reading.falls[i].atBytes, written.reading.falls[i].atBytes);
        EXPECT_EQ(read.reading.falls[i].atMs, written.reading.falls[i].atMs);
        ExpectSameRate(read.reading.falls[i].toMBPerSecond, written.reading.falls[i].toMBPerSecond,
                       "fall");
    }
    ASSERT_EQ(read.reading.stalls.size(), written.reading.stalls.size());
    for (std::size_t i = 0; i < read.reading.stalls.size(); ++i) {
        EXPECT_EQ(read.reading.stalls[i].atBytes, written.reading.stalls[i].atBytes);
        EXPECT_EQ(read.reading.stalls[i].startMs, written.reading.stalls[i].startMs);
        EXPECT_EQ(read.reading.stalls[i].lengthMs, written.reading.stalls[i].lengthMs);
    }
    EXPECT_EQ(read.sentence, written.sentence);
}

// Compares a whole record by handing its parts to the helpers above. A failed ASSERT in
// ExpectSameDisk, ExpectSameSustained or ExpectSamePhase ends that helper alone, and this function
// goes on with the next part. The schema number is not among the fields compared here; the tests
// that read older schemas check it themselves. A field added to the record needs a line here, or
// in the helper for its part, to be compared directly.
void ExpectSameRecord(const RunRecord& read, const RunRecord& written) {
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.startedAt, written.startedAt);
    EXPECT_EQ(read.endedAt, written.endedAt);
    EXPECT_EQ(read.hostName, written.hostName);
    EXPECT_EQ(read.osName, written.osName);
    EXPECT_EQ(read.kernelRelease, written.kernelRelease);
    EXPECT_EQ(read.settings.sizeMB, written.settings.sizeMB);
    EXPECT_EQ(read.settings.blockKB, written.settings.blockKB);
    EXPECT_EQ(read.settings.cacheMode, written.settings.cacheMode);
    EXPECT_EQ(read.settings.flush, written.settings.flush);
    EXPECT_EQ(read.settings.optimise, written.settings.optimise);
    EXPECT_EQ(read.settings.randomReadWrite, written.settings.randomReadWrite);
    EXPECT_EQ(read.settings.runs, written.settings.runs);
    EXPECT_EQ(read.settings.depth, written.settings.depth);
    EXPECT_EQ(read.settings.engine, written.settings.engine);
    EXPECT_EQ(read.settings.requestedDepth, written.settings.requestedDepth);
    EXPECT_EQ(read.kind, written.kind);
    const StorageIdentity& storage = read.storage;
    EXPECT_EQ(storage.path, written.storage.path);
    EXPECT_EQ(storage.fileSystemType, written.storage.fileSystemType);
    EXPECT_EQ(storage.mountPoint, written.storage.mountPoint);
    EXPECT_EQ(storage.mountOptions, written.storage.mountOptions);
    EXPECT_EQ(storage.device, written.storage.device);
    // Layers and disks are compared in order, so a stack that came back with two layers swapped
    // fails on their names even though its length is right.
    ASSERT_EQ(storage.layers.size(), written.storage.layers.size());
    for (std::size_t i = 0; i < storage.layers.size(); ++i) {
        EXPECT_EQ(storage.layers[i].name, written.storage.layers[i].name);
        EXPECT_EQ(storage.layers[i].kind, written.storage.layers[i].kind);
        EXPECT_EQ(storage.layers[i].label, written.storage.layers[i].label);
    }
    ASSERT_EQ(storage.disks.size(), written.storage.disks.size());
    for (std::size_t i = 0; i < storage.disks.size(); ++i)
        ExpectSameDisk(storage.disks[i], written.storage.disks[i]);
    // A record without a sustained part must read back without one. After this check, testing
    // read.sustained is enough to dereference both sides.
    ASSERT_EQ(read.sustained.has_value(), written.sustained.has_value());
    if (read.sustained) ExpectSameSustained(*read.sustained, *written.sustained);
    // Two nested lengths guard the phase loop: the number of runs here and the number of phases
    // inside each run. A run cut short holds fewer phases, and that shorter list has to come back
    // as it was.
    ASSERT_EQ(read.runs.size(), written.runs.size());
    for (std::size_t i = 0; i < read.runs.size(); ++i) {
        ASSERT_EQ(read.runs[i].phases.size(), written.runs[i].phases.size());
        for (std::size_t j = 0; j < read.runs[i].phases.size(); ++j)
            ExpectSamePhase(read.runs[i].phases[j], written.runs[i].phases[j]);
    }
}

// One sample record and the name its test carries. The maker is held as a function pointer, so the
// record is built inside the test body and not while the tests are being registered.
struct RecordCase {
    const char* name;
    RunRecord (*make)();
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own. It ties the parameter type to a suite name that TEST_P and
// INSTANTIATE_TEST_SUITE_P below both refer to.
class RecordRoundTrip : public testing::TestWithParam<RecordCase> {};

// Goes from record to text to record and to text again. The field comparison finds what the loader
// changed, within the tolerance for rates; the text comparison at the end has no tolerance and
// also covers values the writer derives, such as the median.
TEST_P(RecordRoundTrip, ReadsBackWhatItWrote) {
    const RunRecord written = GetParam().make();
    // Going through text rather than passing the JSON object on makes the numbers take the form a
    // file would give them. Parsing into Json also sorts the members by key, so the loader cannot
    // depend on the order in which they were written.
    const std::string text = RecordToJson(written).dump(2);
    std::string error;
    const std::optional<RunRecord> read = RecordFromJson(Json::parse(text), &error);
    // Stops the test with the loader's own reason before the empty optional would be dereferenced
    // two lines further on.
    ASSERT_TRUE(read) << error;
    ExpectSameRecord(*read, written);
    // Written again, the record is the same text: nothing was lost or rounded twice.
    EXPECT_EQ(RecordToJson(*read).dump(2), text);
}

// The last argument turns a parameter into the end of the test's name, as in
// Samples/RecordRoundTrip.ReadsBackWhatItWrote/complete. GoogleTest accepts letters, digits and
// underscores there and needs the names to be unique, which is why the cases are written as
// fourRuns or atDepth.
INSTANTIATE_TEST_SUITE_P(
    Samples, RecordRoundTrip,
    testing::Values(RecordCase{"complete", sample::Complete},
                    RecordCase{"aborted", sample::Aborted}, RecordCase{"failed", sample::Failed},
                    RecordCase{"tmpfs", sample::Tmpfs}, RecordCase{"layered", sample::Layered},
                    RecordCase{"fourRuns", sample::FourRuns},
                    RecordCase{"atDepth", sample::AtDepth},
                    RecordCase{"cappedThreads", sample::CappedThreads},
                    RecordCase{"sustained", sample::Sustained}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Searches the text itself, because a parsed number no longer shows how many decimals it was
// written with. The search strings contain no spaces, so they match the compact dump() and would
// not match dump(2).
TEST(RecordJson, WritesRatesAsThePrintedDecimals) {
    const std::string text = RecordToJson(sample::Complete()).dump();
    // The comma at the end closes the number: without it, 83.01 would match 83.0 as well. A whole
    // double is dumped with its .0, so the rate is looked for as 83.0 and not as 83.
    EXPECT_NE(text.find("\"mbPerSecond\":83.0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"mbPerSecond\":34.1,"), std::string::npos) << text;
    // The median of one run is its printed figure, not the unrounded rate (82.98).
    EXPECT_NE(text.find("\"median\":{\"write\":83.0,"), std::string::npos) << text;
    // No float-to-double tail anywhere: 82.98298 as a float would print 82.98297882080078.
    const std::regex tail(":-?[0-9]+\\.[0-9]{3,}");
    // The pattern wants a colon, digits, a point and at least three decimals. A rate of 34.1 and a
    // latency with two decimals stay clear of it, while 82.98297882080078 is caught. A new member
    // written with three or more decimals would fail this test.
    EXPECT_FALSE(std::regex_search(text, tail)) << text;
}

// Checks the sustained form from both sides: what the writer puts into the document, and that the
// loader insists on the part once the kind announces it.
TEST(RecordJson, ASustainedRecordSaysItsKindAndItsSentence) {
    const nlohmann::ordered_json json = RecordToJson(sample::Sustained());
    EXPECT_EQ(json["kind"], "sustained");
    EXPECT_EQ(json["sustained"]["end"], "stopped");
    EXPECT_EQ(json["sustained"]["sentence"], sample::Sustained().sustained->sentence);
    EXPECT_EQ(json["sustained"]["falls"][0]["atBytes"], 2048 * sample::kMB);
    // The copy is parsed into the Json type that RecordFromJson takes. Removing the part leaves
    // kind at "sustained", and that contradiction is what the loader has to report; a sustained
    // part in a plain run is the opposite case, sustainedPartInARun further down.
    Json withoutPart = Json::parse(json.dump());
    withoutPart.erase("sustained");
    std::string error;
    EXPECT_FALSE(RecordFromJson(withoutPart, &error));
    EXPECT_NE(error.find("sustained is missing"), std::string::npos) << error;
}

// Fixes the exact words and nulls of the document, which a round trip alone cannot do: a writer
// and a loader that both used a wrong name would still agree with each other.
TEST(RecordJson, NamesTheSettingsAndTheOutcomes) {
    RunRecord record = sample::Failed();
    // These two are changed so that the test sees values picked here: Temp has to come out as
    // "temp", and random without writes as "read".
    record.settings.cacheMode = CacheMode::Temp;
    record.settings.randomReadWrite = false;
    const nlohmann::ordered_json json = RecordToJson(record);
    EXPECT_EQ(json["schema"], 3);
    EXPECT_EQ(json["kind"], "run");
    // Asked through contains because the document is const: operator[] on a const object requires
    // the key to exist and does not add it. The field is expected where the depth asked for
    // differs from the one that ran.
    EXPECT_FALSE(json["settings"].contains("requestedDepth")) << "it ran as asked";
    EXPECT_EQ(json["settings"]["depth"], 1);
    EXPECT_EQ(json["settings"]["threads"], 1);
    EXPECT_EQ(json["settings"]["engine"], "classic");
    EXPECT_EQ(json["settings"]["cache"], "temp");
    EXPECT_EQ(json["settings"]["random"], "read");
    const auto& phase = json["runs"][0]["phases"][0];
    EXPECT_EQ(phase["phase"], "write");
    EXPECT_EQ(phase["outcome"], "error");
    EXPECT_EQ(phase["failedAt"], "open");
    // A phase that failed at opening has no rate, and the document says so with a null. A 0 would
    // read as a measurement, and a member left out would look like a damaged record.
    EXPECT_TRUE(phase["mbPerSecond"].is_null());
    EXPECT_EQ(json["runs"][0]["complete"], false);
    // The single run is not complete, so there is nothing to take a median of. The member is still
    // written, as null.
    EXPECT_TRUE(json["median"]["write"].is_null());
}

// Starts with bare values and then uses a record. No values give no median rather than 0, one
// value is its own median, and {3, 1, 2} gives 2, which shows that the input need not be sorted.
// For {4, 1} the result is (1 + 4) / 2 = 2.5.
TEST(RecordMedian, OfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    EXPECT_EQ(MedianOfValues({}), std::nullopt);
    EXPECT_EQ(MedianOfValues({7.0}), 7.0);
    EXPECT_EQ(MedianOfValues({3.0, 1.0, 2.0}), 2.0);
    EXPECT_EQ(MedianOfValues({4.0, 1.0}), 2.5);
    // 80, 90, 100, 200: neither 90 nor 100 but 95.
    const RunRecord record = sample::FourRuns();
    // The middle two are 90 and 100, so the result is (90 + 100) / 2 = 95. The runs are not stored
    // in order of rate, so taking the middle positions without sorting would give another figure.
    EXPECT_EQ(MedianMBPerSecond(record, TimedPhase::Write), 95.0);
    EXPECT_EQ(RecordToJson(record)["median"]["write"], 95.0);
}

// A median of two rates with one decimal each can need a second one: (90.1 + 100.2) / 2 = 95.15.
// The phases keep their single decimal, but the median is written with two.
TEST(RecordMedian, JsonKeepsTheMeanOfTheMiddleTwoToTwoDecimals) {
    // 80, 90.1, 100.2, 200: the median is 95.15, whose second decimal one decimal would lose.
    RunRecord record = sample::FourRuns();
    // Changing the phases is enough to move the median, because RecordToJson works it out from the
    // runs while writing. Index 0 in phases is the write.
    record.runs[0].phases[0].mbPerSecond = 100.2;
    record.runs[3].phases[0].mbPerSecond = 90.1;
    EXPECT_DOUBLE_EQ(RecordToJson(record)["median"]["write"].get<double>(), 95.15);
    // The check above would accept 95.15 with stray digits at its far end, since it allows a few
    // units in the last place. This one looks at the text, where the comma has to follow 95.15
    // directly.
    EXPECT_NE(RecordToJson(record).dump().find("\"median\":{\"write\":95.15,"), std::string::npos);
}

// A run counts towards the median when it is complete, even for a phase it did finish. This keeps
// the medians of write, read and random drawn from the same runs.
TEST(RecordMedian, CountsOnlyCompleteRuns) {
    RunRecord record = sample::FourRuns();
    // Dropping the third phase leaves the write rate of 200 in the record but makes the run
    // incomplete. What counts is 80, 90 and 100, so the median moves from 95 to 90.
    record.runs[2].phases.resize(2); // the 200 MB/s run stopped before its random phase
    EXPECT_EQ(MedianMBPerSecond(record, TimedPhase::Write), 90.0);
    EXPECT_EQ(MedianMBPerSecond(sample::Aborted(), TimedPhase::Write), std::nullopt);
}

// A record a schema-1 program wrote (a real run of 10 MB) reads with the settings of the classic
// run and no latency figures, and is written again as schema 2.
TEST(RecordJson, ReadsARecordOfSchemaOne) {
    // Reads a stored document instead of building one, since RecordToJson writes the newest schema
    // and could not produce this input. The file has to stay as it is for the test to mean
    // anything.
    std::ifstream file(std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema1-run.json");
    // Without this check a missing fixture would show up as a parse exception on empty input,
    // which says nothing about the file.
    ASSERT_TRUE(file);
    const Json document = Json::parse(file);
    // Guards the fixture itself: had it been regenerated with a newer schema, the rest would no
    // longer exercise the reading of schema 1.
    ASSERT_EQ(document["schema"], 1);
    std::string error;
    const std::optional<RunRecord> read = RecordFromJson(document, &error);
    ASSERT_TRUE(read) << error;
    // The record remembers the schema it was read from. The settings checked below it are filled
    // in by the loader: the default depth and the classic engine.
    EXPECT_EQ(read->schema, 1);
    EXPECT_EQ(read->kind, RecordKind::Run);
    EXPECT_EQ(read->settings.depth, DepthSettings{});
    EXPECT_EQ(read->settings.engine, IoEngine::Classic);
    ASSERT_EQ(read->runs.size(), 1u);
    // Complete() has to hold, since the loop below would pass without checking anything if the run
    // had come back with no phases, and an incomplete run would give no median to compare at the
    // end.
    ASSERT_TRUE(read->runs[0].Complete());
    for (const PhaseRecord& phase : read->runs[0].phases) {
        EXPECT_FALSE(phase.latency.has_value());
        EXPECT_FALSE(phase.deviceQueueDepth.has_value());
        // The phase's enum value is used as its index in the document, so this relies on the
        // fixture listing its phases in the order of the enum.
        EXPECT_EQ(phase.bytes,
                  document["runs"][0]["phases"][static_cast<int>(phase.phase)]["bytes"]);
    }
    // Writing uses schema 3 whatever schema the record came from. What the old document did not
    // hold becomes null: elapsedNs is not worked out from elapsedMs, because that would claim a
    // precision that was not measured. The medians are computed afresh from the phases and must
    // equal the old document's figures exactly.
    const nlohmann::ordered_json again = RecordToJson(*read);
    EXPECT_EQ(again["schema"], 3);
    EXPECT_TRUE(again["runs"][0]["phases"][0]["elapsedNs"].is_null());
    EXPECT_TRUE(again["runs"][0]["phases"][0]["latency"].is_null());
    for (const char* phase : {"write", "read", "random"})
        EXPECT_EQ(again["median"][phase].get<double>(), document["median"][phase].get<double>())
            << phase;
}

// A record a schema-2 program wrote of 512 writes at depth: its p99.9 and p99.99 were numbers
// (the slowest write) and read as they are; written again, the record is of schema 3 with the
// same numbers, and a phase without the clock's ns.
TEST(RecordJson, ReadsARecordOfSchemaTwoAsItIs) {
    // The second stored document, from a run at depth. It covers what schema 1 cannot: latency
    // figures that were recorded under an older rule about when a percentile may be given.
    std::ifstream file(std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema2-depth.json");
    ASSERT_TRUE(file);
    const Json document = Json::parse(file);
    ASSERT_EQ(document["schema"], 2);
    std::string error;
    const std::optional<RunRecord> read = RecordFromJson(document, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->schema, 2);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ(read->settings.depth, (DepthSettings{32, 2}));
    EXPECT_FALSE(read->settings.requestedDepth);
    const Json& latency = document["runs"][0]["phases"][0]["latency"];
    // at() throws on a missing run or phase, which GoogleTest reports as a failure, where
    // operator[] would be undefined on an empty vector.
    const PhaseRecord& write = read->runs.at(0).phases.at(0);
    ASSERT_TRUE(write.latency);
    EXPECT_EQ(write.latency->count, 512u);
    // A histogram of 512 operations yields no p99.9 today, as the fewHundred case below shows. The
    // loader does not apply that rule to figures already recorded: it hands back the numbers in
    // the document, and the writer passes them on.
    EXPECT_EQ(write.latency->p999Us, latency["p999Us"].get<double>());
    EXPECT_EQ(write.latency->p9999Us, latency["p9999Us"].get<double>());
    EXPECT_EQ(write.latency->p999Us, write.latency->maxUs) << "as that program gave it";
    EXPECT_FALSE(write.elapsedNs);
    EXPECT_FALSE(write.spaceAllocated);
    const nlohmann::ordered_json again = RecordToJson(*read);
    EXPECT_EQ(again["schema"], 3);
    const auto& phase = again["runs"][0]["phases"][0];
    EXPECT_EQ(phase["latency"]["p999Us"], latency["p999Us"]);
    EXPECT_TRUE(phase["elapsedNs"].is_null());
    EXPECT_TRUE(phase["fileSpace"].is_null());
    // The rewritten document must also load under schema 3. There elapsedNs has to be present, as
    // the noElapsedNs case shows, but null is accepted, so an upgraded record stays readable.
    std::string againError;
    EXPECT_TRUE(RecordFromJson(Json::parse(again.dump()), &againError)) << againError;
}

// A phase's percentiles as its histogram supports them: a few hundred operations give no p99.9
// or p99.99 (null), a hundred thousand give both, apart from the slowest.
struct Operations {
    const char* name;
    // The total, with the single slowest operation included: for 512 the loop in the test adds 511
    // and one more follows.
    int count;
    bool tail; // p99.9 and p99.99 given
};

// ctest names carry the printed parameter: the case's name keeps them readable.
void PrintTo(const Operations& c, std::ostream* os) {
    *os << c.name;
}

class LatencyOfCount : public testing::TestWithParam<Operations> {};

// Follows the figures along their whole path: histogram, summary, RecordedLatency, JSON and back.
// Beyond p99.9 lie 512 × 0.001 = 0.5 operations, less than one, so the figure could be no more
// than the slowest operation. With 100,000 operations, 100 lie beyond p99.9 and 10 beyond p99.99.
TEST_P(LatencyOfCount, JsonHasTheTailOnlyWhereTheCountSupportsIt) {
    const Operations& operations = GetParam();
    LatencyHistogram histogram;
    // Each slower than the one before, from 50 µs, and the last a second: no two the slowest.
    for (int i = 0; i + 1 < operations.count; ++i)
        histogram.Add(50'000 + static_cast<std::uint64_t>(i) * 1'000);
    // Far above the others even in the large case: the last one added by the loop is 50,000 +
    // 99,998 × 1,000 = 100,048,000 ns, about 100 ms. Both tail percentiles therefore have to come
    // out clearly below the maximum, which is checked further down.
    histogram.Add(1'000'000'000);
    RunRecord record = sample::AtDepth();
    // The sample's other fields stay as they are. Replacing the latency of the write alone is
    // enough, and the loader still has to accept the record.
    record.runs[0].phases[0].latency = RecordedLatency(histogram.Summary());
    const nlohmann::ordered_json json = RecordToJson(record);
    const auto& latency = json["runs"][0]["phases"][0]["latency"];
    EXPECT_EQ(latency["count"], operations.count);
    // p99 is expected in both cases, so a null further down is due to the count and not to a
    // summary that came out empty.
    EXPECT_FALSE(latency["p99Us"].is_null());
    for (const char* key : {"p999Us", "p9999Us"}) {
        // An ASSERT, because get<double>() on a null throws a type error and would hide the
        // message naming the key.
        ASSERT_EQ(latency[key].is_null(), !operations.tail) << key << " " << latency.dump();
        if (operations.tail) {
            EXPECT_LT(latency[key].get<double>(), latency["maxUs"].get<double>());
        }
    }
    std::string error;
    const std::optional<RunRecord> read = RecordFromJson(Json::parse(json.dump()), &error);
    ASSERT_TRUE(read) << error;
    // Absence has to survive loading too: a null must become an empty optional and not 0, and a
    // number must not be dropped.
    EXPECT_EQ(read->runs[0].phases[0].latency->p999Us.has_value(), operations.tail);
}

// The two cases lie well to either side of the limit, so they do not fix the exact count at which
// a percentile starts to be given.
INSTANTIATE_TEST_SUITE_P(Counts, LatencyOfCount,
                         testing::Values(Operations{"fewHundred", 512, false},
                                         Operations{"hundredThousand", 100'000, true}),
                         [](const testing::TestParamInfo<Operations>& info) {
                             return std::string(info.param.name);
                         });

// One way to damage a valid document, shared by the two refusal suites below.
struct Refusal {
    const char* name;
    // Edits the document in place. It is a plain function pointer, which a lambda converts to if
    // it captures nothing, so a case has to carry its values inside its own body.
    void (*spoil)(Json&);
    const char* reason; // a part of the error
};

// The case as ctest lists it: its name, not its bytes.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class RecordRefusal : public testing::TestWithParam<Refusal> {};

// Builds a valid document, lets the case damage it in one respect, and wants both a refusal and
// the right reason. Checking the refusal alone would let a case pass on an error it was not
// written for.
TEST_P(RecordRefusal, SaysWhyTheDocumentIsNoRecord) {
    // The cases reach into this sample by index: a link on disks[0], a second disk, and three
    // phases in the first run. Replacing it with a smaller record would break them.
    RunRecord record = sample::Layered();
    // Gives the second phase real latency figures from another sample, so the cases that remove or
    // thin out its latency start from a filled object.
    record.runs[0].phases[1].latency = sample::AtDepth().runs[0].phases[1].latency;
    Json document = Json::parse(RecordToJson(record).dump());
    GetParam().spoil(document);
    std::string error;
    EXPECT_FALSE(RecordFromJson(document, &error));
    // The reason is matched as a part of the error. Many cases include the path, such as
    // runs[0].phases[1].bytes, so the error must also point to the right place.
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The cases cover the shape of the document, the fields a schema may hold, the words allowed for
// an enumeration, and the ranges of numbers. Some sit right at a limit: 4 is the first schema
// after the newest, and 4294967296 is 2^32, one more than 32 bits hold. Others break a rule
// between fields, such as 99,000,000,000 ns, which is 99 s, against a much shorter elapsedMs.
INSTANTIATE_TEST_SUITE_P(
    Documents, RecordRefusal,
    testing::Values(
        Refusal{"array", [](Json& d) { d = Json::array({d}); }, "not a JSON object"},
        Refusal{"noSchema", [](Json& d) { d.erase("schema"); }, "no \"schema\""},
        Refusal{"laterSchema", [](Json& d) { d["schema"] = 4; }, "schema 4"},
        Refusal{"requestedAsRan",
                [](Json& d) {
                    // The sample ran at depth 1 with one thread, so this repeats what ran. The
                    // field is reserved for a request that differed from it, and the loader
                    // refuses the redundant form.
                    d["settings"]["requestedDepth"] = {{"depth", 1}, {"threads", 1}};
                },
                "settings.requestedDepth is the depth that ran"},
        Refusal{"requestedBeyondTheRange",
                [](Json& d) {
                    // Differs from the depth that ran, so the rule about repeating it does not
                    // apply and the range from 1 to 1024 is what refuses it.
                    d["settings"]["requestedDepth"] = {{"depth", 4096}, {"threads", 1}};
                },
                "settings.requestedDepth.depth is 4096, outside 1 to 1024"},
        Refusal{"requestedInSchemaTwo",
                [](Json& d) {
                    // Turning the document into schema 2 takes more than the number: the fields
                    // that came later must go as well, or the loader could stop at one of them
                    // before it reaches requestedDepth. The case elapsedNsInSchemaTwo leaves them
                    // in and expects just that error.
                    d["schema"] = 2u;
                    for (Json& phase : d["runs"][0]["phases"]) {
                        phase.erase("elapsedNs");
                        phase.erase("fileSpace");
                    }
                    // A request that schema 3 would take: within the range and different from the
                    // depth that ran. The older schema is then the sole ground for refusing it.
                    d["settings"]["requestedDepth"] = {{"depth", 8}, {"threads", 1}};
                },
                "settings.requestedDepth is not a field"},
        Refusal{"elapsedNsInSchemaTwo", [](Json& d) { d["schema"] = 2u; },
                "runs[0].phases[0].elapsedNs is not a field"},
        Refusal{"noElapsedNs", [](Json& d) { d["runs"][0]["phases"][0].erase("elapsedNs"); },
                "runs[0].phases[0].elapsedNs is missing"},
        Refusal{"nsFarBeyondTheMs",
                [](Json& d) { d["runs"][0]["phases"][0]["elapsedNs"] = 99'000'000'000ull; },
                "runs[0].phases[0].elapsedNs is longer than elapsedMs"},
        Refusal{"fileSpaceOfARead",
                [](Json& d) { d["runs"][0]["phases"][1]["fileSpace"] = "allocated"; },
                "runs[0].phases[1].fileSpace is a write's"},
        Refusal{"unknownFileSpace",
                [](Json& d) { d["runs"][0]["phases"][0]["fileSpace"] = "sparse"; },
                "runs[0].phases[0].fileSpace has an unknown value \"sparse\""},
        Refusal{"schemaZero", [](Json& d) { d["schema"] = 0; }, "schema 0"},
        Refusal{"noKind", [](Json& d) { d.erase("kind"); }, "kind is missing"},
        Refusal{"unknownKind", [](Json& d) { d["kind"] = "benchmark"; },
                "kind has an unknown value \"benchmark\""},
        Refusal{"unknownEngine", [](Json& d) { d["settings"]["engine"] = "aio"; },
                "settings.engine has an unknown value \"aio\""},
        Refusal{"noLatency", [](Json& d) { d["runs"][0]["phases"][1].erase("latency"); },
                "runs[0].phases[1].latency is missing"},
        Refusal{"latencyWithoutItsTail",
                [](Json& d) {
                    // Nested pairs in braces become an object with these two members. The
                    // percentiles are missing, and the error is expected to name p50Us, the first
                    // of them. A percentile that could not be given has to be written as null, not
                    // left out.
                    d["runs"][0]["phases"][1]["latency"] = {{"count", 3}, {"meanUs", 1.5}};
                },
                "runs[0].phases[1].latency.p50Us is missing"},
        Refusal{"noDeviceQueueDepth",
                [](Json& d) { d["runs"][0]["phases"][0].erase("deviceQueueDepth"); },
                "runs[0].phases[0].deviceQueueDepth is missing"},
        Refusal{"sustainedPartInARun", [](Json& d) { d["sustained"] = Json::object(); },
                "sustained is not a field"},
        Refusal{"schemaAsText", [](Json& d) { d["schema"] = "1"; }, "schema \"1\""},
        Refusal{"missingMember", [](Json& d) { d["settings"].erase("cache"); },
                "settings.cache is missing"},
        Refusal{"unknownCacheMode", [](Json& d) { d["settings"]["cache"] = "sometimes"; },
                "settings.cache has an unknown value \"sometimes\""},
        Refusal{"bytesAsText", [](Json& d) { d["runs"][0]["phases"][1]["bytes"] = "1024"; },
                "runs[0].phases[1].bytes is not a whole number"},
        Refusal{"negativeBytes", [](Json& d) { d["runs"][0]["phases"][0]["bytes"] = -1; },
                "runs[0].phases[0].bytes is out of range"},
        Refusal{"msBeyond32Bits",
                [](Json& d) { d["runs"][0]["phases"][0]["elapsedMs"] = 4294967296ull; },
                "runs[0].phases[0].elapsedMs is out of range"},
        Refusal{"unknownVerdict", [](Json& d) { d["runs"][0]["phases"][2]["verdict"] = "ssd"; },
                "runs[0].phases[2].verdict has an unknown value"},
        Refusal{"errorWithoutStage",
                [](Json& d) { d["runs"][0]["phases"][0]["outcome"] = "error"; },
                "runs[0].phases[0].outcome"},
        Refusal{"unknownTransport", [](Json& d) { d["storage"]["disks"][1]["transport"] = "scsi"; },
                "storage.disks[1].transport"},
        Refusal{"phasesNotAList", [](Json& d) { d["runs"][0]["phases"] = Json::object(); },
                "runs[0].phases is not an array"},
        Refusal{"linkWithoutRate",
                [](Json& d) { d["storage"]["disks"][0]["link"].erase("bitsPerSecond"); },
                "storage.disks[0].link.bitsPerSecond is missing"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A sustained record's part and its one write, each spoiled in one way the loader must see.
class SustainedRefusal : public testing::TestWithParam<Refusal> {};

// Works like the suite above, but on a sustained record, whose parts must also agree with each
// other and with its one write.
TEST_P(SustainedRefusal, SaysWhyThePartIsNoSustainedWrite) {
    Json document = Json::parse(RecordToJson(sample::Sustained()).dump());
    std::string error;
    // Proves that the starting point loads, so the refusal further down is due to the damage done
    // by the case and not to the sample.
    ASSERT_TRUE(RecordFromJson(document, &error)) << error; // the unspoiled record reads
    GetParam().spoil(document);
    EXPECT_FALSE(RecordFromJson(document, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Besides shape and range, these cases cover relations between fields. Plan and reserve together
// must fit into the free space, temperatures must not go back in time, plateaus must not overlap
// or pass the plan, and a fall must lead to a lower rate. The record must hold exactly one run,
// made of a write that stays within the plan and is not marked complete. The last case shows that
// schema 1 has no kind, so it cannot hold a sustained record.
INSTANTIATE_TEST_SUITE_P(
    Parts, SustainedRefusal,
    testing::Values(
        Refusal{"unknownField", [](Json& d) { d["sustained"]["peakMBPerSecond"] = 1.0; },
                "sustained.peakMBPerSecond is not a field"},
        Refusal{"missingSentence", [](Json& d) { d["sustained"].erase("sentence"); },
                "sustained.sentence is missing"},
        Refusal{"emptySentence", [](Json& d) { d["sustained"]["sentence"] = ""; },
                "sustained.sentence is empty"},
        Refusal{"unknownEnd", [](Json& d) { d["sustained"]["end"] = "paused"; },
                "sustained.end has an unknown value \"paused\""},
        Refusal{"partNotAnObject", [](Json& d) { d["sustained"] = Json::array(); },
                "sustained is not an object"},
        Refusal{"plannedAsText", [](Json& d) { d["sustained"]["plannedBytes"] = "4096"; },
                "sustained.plannedBytes is not a whole number"},
        Refusal{"nothingPlanned", [](Json& d) { d["sustained"]["plannedBytes"] = 0; },
                "sustained.plannedBytes is 0"},
        Refusal{"planIntoTheReserve",
                [](Json& d) { d["sustained"]["reserveBytes"] = 2049 * sample::kMB; },
                "sustained.plannedBytes and the reserve are more than the free space"},
        Refusal{"reserveBeyondTheFreeSpace",
                [](Json& d) { d["sustained"]["reserveBytes"] = 7000 * sample::kMB; },
                "more than the free space"},
        Refusal{"temperatureAsText",
                [](Json& d) { d["sustained"]["temperatures"][0]["celsius"] = "41"; },
                "sustained.temperatures[0].celsius is not a number"},
        Refusal{"temperatureBelowAbsoluteZero",
                [](Json& d) { d["sustained"]["temperatures"][1]["celsius"] = -300.0; },
                "sustained.temperatures[1].celsius is not a temperature"},
        Refusal{"temperaturesOutOfOrder",
                [](Json& d) { d["sustained"]["temperatures"][2]["elapsedMs"] = 500; },
                "sustained.temperatures[2].elapsedMs is earlier"},
        Refusal{"plateauBeyondThePlan",
                [](Json& d) { d["sustained"]["plateaus"][1]["endBytes"] = 5000 * sample::kMB; },
                "sustained.plateaus[1].endBytes is"},
        Refusal{"plateauEndingBeforeItStarts",
                [](Json& d) { d["sustained"]["plateaus"][1]["endMs"] = 4000; },
                "sustained.plateaus[1].endMs is 4000, outside 5000"},
        Refusal{"plateausOverlapping",
                [](Json& d) { d["sustained"]["plateaus"][1]["startBytes"] = 1000 * sample::kMB; },
                "sustained.plateaus[1].startBytes is before the end"},
        Refusal{"negativeRate",
                [](Json& d) { d["sustained"]["plateaus"][0]["mbPerSecond"] = -1.0; },
                "sustained.plateaus[0].mbPerSecond is not a rate"},
        Refusal{"fallThatRises",
                [](Json& d) { d["sustained"]["falls"][0]["toMBPerSecond"] = 500.0; },
                "sustained.falls[0].toMBPerSecond is no lower"},
        Refusal{"moreFallsThanPlaces",
                [](Json& d) { d["sustained"]["falls"].push_back(d["sustained"]["falls"][0]); },
                "sustained.falls are more than the plateaus"},
        Refusal{"stallMsBeyond32Bits",
                [](Json& d) { d["sustained"]["stalls"][0]["lengthMs"] = 4294967296ull; },
                "sustained.stalls[0].lengthMs is out of range"},
        Refusal{"twoRuns", [](Json& d) { d["runs"].push_back(d["runs"][0]); },
                "runs holds more runs"},
        Refusal{"noRun", [](Json& d) { d["runs"] = Json::array(); },
                "runs of a sustained record is not its one write"},
        Refusal{"aReadInstead", [](Json& d) { d["runs"][0]["phases"][0]["phase"] = "read"; },
                "runs[0].phases[0].phase is not the write"},
        Refusal{"writeBeyondThePlan",
                [](Json& d) { d["runs"][0]["phases"][0]["bytes"] = 4097 * sample::kMB; },
                "runs[0].phases[0].bytes is more than the write planned"},
        Refusal{
            "sampleBeyondThePlan",
            [](Json& d) { d["runs"][0]["phases"][0]["samples"][3]["bytes"] = 4097 * sample::kMB; },
            "runs[0].phases[0].samples[3].bytes is more than the write planned"},
        Refusal{"aLoneWriteComplete", [](Json& d) { d["runs"][0]["complete"] = true; },
                "runs[0].complete is true"},
        Refusal{"ofSchemaOne", [](Json& d) { d["schema"] = 1u; }, "kind is not a field"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

} // namespace
