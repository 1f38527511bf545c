// The one loader of record files: every file that is not a record this program wrote is refused
// with its reason, whatever it holds, and the records of every schema it wrote are read.
#include "engine/record_file.h"
#include "engine/record_json.h"
#include "engine/record_median.h"
#include "sample_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Json = nlohmann::json;

// Indented by two, so keys and values are parted by a colon and a space. The cases that edit the
// text through Replaced search for spellings such as "sizeMB": 1024 and would not find them in a
// compact dump.
std::string SampleText() {
    return RecordToJson(sample::Layered()).dump(2);
}

// The sample record with one change made to its JSON.
std::string Spoiled(const std::function<void(Json&)>& spoil) {
    // The change is made to the parsed tree, so it suits faults that are still well-formed JSON: a
    // wrong type, a missing field, a value out of range. A number like 1e999 or broken UTF-8
    // cannot pass through the tree and goes through Replaced instead. Json sorts its keys, so the
    // loader also meets the fields in another order than RecordToJson wrote them.
    Json document = Json::parse(SampleText());
    spoil(document);
    return document.dump();
}

// One text the loader must refuse, with words its reason must hold. The text is a function so that
// it is built inside the test that uses it: a failed search in Replaced is then reported against
// that case, and the very long texts do not all exist at once.
struct HostileText {
    const char* name;
    std::function<std::string()> text;
    const char* reason; // a part of the reason
};

// GoogleTest finds this by the argument's type. Without it the parameter would be printed as raw
// bytes, pointers included, which can differ from run to run.
void PrintTo(const HostileText& c, std::ostream* os) {
    *os << c.name;
}

class RecordFileRefusal : public testing::TestWithParam<HostileText> {};

TEST_P(RecordFileRefusal, RefusesWithItsReason) {
    const RecordLoad loaded = RecordFromText(GetParam().text());
    EXPECT_FALSE(loaded.record);
    // A search for a part, not a comparison, so a case can name the field and the fault without
    // repeating the whole sentence. The full reason is printed when the part is not in it.
    EXPECT_NE(loaded.reason.find(GetParam().reason), std::string::npos) << loaded.reason;
}

// Changes the first match only, in its own copy of the text. If the sample no longer holds the
// words sought, the check fails and names them, and the text comes back unchanged; without the
// guard, replace would throw on a position of npos.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecordFileRefusal,
    testing::Values(
        // Numbers beyond what the parser holds: it throws a range fault, not a parse fault.
        HostileText{"numberBeyondDouble",
                    [] { return Replaced(SampleText(), "\"sizeMB\": 1024", "\"sizeMB\": 1e999"); },
                    "a number too large"},
        HostileText{"rateBeyondDouble",
                    [] {
                        // The rate is negative as well as too large, but the size is what gets
                        // reported: parsing fails before any field can be judged as a rate.
                        return Replaced(SampleText(), "\"mbPerSecond\": 83.0",
                                        "\"mbPerSecond\": -1e999");
                    },
                    "a number too large"},
        HostileText{"negativeRate",
                    [] {
                        // -5.0 is a number the parser takes, so here the check of the field itself
                        // has to refuse it.
                        return Spoiled(
                            [](Json& d) { d["runs"][0]["phases"][0]["mbPerSecond"] = -5.0; });
                    },
                    "runs[0].phases[0].mbPerSecond is not a rate of zero or more"},
        HostileText{"sizeAsFraction",
                    [] { return Spoiled([](Json& d) { d["settings"]["sizeMB"] = 10.5; }); },
                    "settings.sizeMB is not a whole number"},
        HostileText{"negativeSize",
                    [] { return Spoiled([](Json& d) { d["settings"]["sizeMB"] = -1024; }); },
                    "settings.sizeMB is -1024, outside 1 to"},
        HostileText{"absurdBlock",
                    [] { return Spoiled([](Json& d) { d["settings"]["blockKB"] = 1LL << 40; }); },
                    "settings.blockKB is out of range"},
        HostileText{"bytesBeyondTheTestSize",
                    [] {
                        // 1 << 62 is 4611686018427387904, which still fits a signed 64-bit number,
                        // so the refusal comes from the limit and not from an overflow. The limit
                        // is the sample's own test size: 1024 MB of 1048576 bytes is 1073741824.
                        return Spoiled(
                            [](Json& d) { d["runs"][0]["phases"][0]["bytes"] = 1ULL << 62; });
                    },
                    "runs[0].phases[0].bytes is 4611686018427387904, outside 0 to 1073741824"},
        HostileText{"sampleBeyondTheTestSize",
                    [] {
                        // The same limit holds for the samples inside a phase: 1 << 40 is
                        // 1099511627776, 1024 times the test size. The reason gives the index of
                        // both the phase and the sample.
                        return Spoiled([](Json& d) {
                            d["runs"][0]["phases"][1]["samples"][0]["bytes"] = 1ULL << 40;
                        });
                    },
                    "runs[0].phases[1].samples[0].bytes is 1099511627776"},
        HostileText{"tooManyRuns",
                    [] { return Spoiled([](Json& d) { d["settings"]["runs"] = 1000000; }); },
                    "settings.runs is 1000000, outside 1 to 1000"},
        HostileText{"moreRunsThanAsked",
                    [] { return Spoiled([](Json& d) { d["runs"].push_back(d["runs"][0]); }); },
                    "runs holds more runs than settings.runs"},
        HostileText{"fourPhases",
                    [] {
                        // The copy of the third phase is sound in itself; the number of phases is
                        // what is wrong.
                        return Spoiled([](Json& d) {
                            d["runs"][0]["phases"].push_back(d["runs"][0]["phases"][2]);
                        });
                    },
                    "runs[0].phases has more than three phases"},
        HostileText{"phasesOutOfOrder",
                    [] {
                        // After the swap both places hold the wrong phase, and the reason names
                        // the first of them.
                        return Spoiled([](Json& d) {
                            std::swap(d["runs"][0]["phases"][0], d["runs"][0]["phases"][1]);
                        });
                    },
                    "runs[0].phases[0].phase is not the phase a run times in that place"},
        HostileText{"completeThatIsNot",
                    [] { return Spoiled([](Json& d) { d["runs"][0]["phases"].erase(2); }); },
                    "runs[0].complete is true for a run that did not complete"},
        HostileText{"textAsNumber", [] { return Spoiled([](Json& d) { d["hostName"] = 42; }); },
                    "hostName is not a string"},
        HostileText{"flagAsText",
                    [] { return Spoiled([](Json& d) { d["settings"]["flush"] = "yes"; }); },
                    "settings.flush is not true or false"},
        HostileText{"extraTopField", [] { return Spoiled([](Json& d) { d["comment"] = "mine"; }); },
                    "comment is not a field a run record has"},
        HostileText{
            "extraPhaseField",
            [] { return Spoiled([](Json& d) { d["runs"][0]["phases"][1]["colour"] = "red"; }); },
            "runs[0].phases[1].colour is not a field a run record has"},
        HostileText{
            "extraLinkField",
            [] { return Spoiled([](Json& d) { d["storage"]["disks"][0]["link"]["lanes"] = 4; }); },
            "storage.disks[0].link.lanes is not a field"},
        HostileText{"missingMedian", [] { return Spoiled([](Json& d) { d.erase("median"); }); },
                    "median is missing"},
        HostileText{"medianAsText",
                    [] { return Spoiled([](Json& d) { d["median"]["read"] = "fast"; }); },
                    "median.read is not a number"},
        HostileText{"missingSampleBytes",
                    [] {
                        // The path in the reason must lead to the field that is gone, through the
                        // run, the phase and the sample.
                        return Spoiled([](Json& d) {
                            d["runs"][0]["phases"][0]["samples"][0].erase("bytes");
                        });
                    },
                    "runs[0].phases[0].samples[0].bytes is missing"},
        HostileText{"timeNotUtc",
                    [] { return Spoiled([](Json& d) { d["startedAt"] = "yesterday"; }); },
                    "startedAt is not a UTC time"},
        HostileText{"emptyDevice",
                    [] { return Spoiled([](Json& d) { d["storage"]["device"] = ""; }); },
                    "storage.device is empty"},
        HostileText{"laterSchema", [] { return Spoiled([](Json& d) { d["schema"] = 7; }); },
                    "is of schema 7; this program reads schema 1 to 3"},
        HostileText{"negativeSchema", [] { return Spoiled([](Json& d) { d["schema"] = -1; }); },
                    "is of schema -1"},
        HostileText{"longSchemaQuotedShort",
                    [] { return Spoiled([](Json& d) { d["schema"] = std::string(100000, 'x'); }); },
                    "is of schema \"xxxxxxxxxxxxxxxxxxxxxxx...; this program"},
        HostileText{"foreignJson",
                    [] { return std::string("{\"name\": \"package\", \"version\": \"1.0\"}"); },
                    "no \"schema\" number"},
        HostileText{"notJson", [] { return std::string("schema: 1\nruns: []\n"); },
                    "is not a Varnel record: the text is not valid JSON at line 1, column 1"},
        HostileText{"invalidUtf8",
                    [] { return Replaced(SampleText(), "bench-host", "bench-\xff\xfe"); },
                    "is not a Varnel record: the text is not valid JSON at line "},
        HostileText{"deepNesting",
                    [] { return std::string(100000, '[') + std::string(100000, ']'); },
                    "nests more than 16 levels deep"},
        HostileText{"deepNestingInARecord",
                    [] {
                        // Forty levels are well past the sixteen allowed. An array is also no
                        // string for hostName, so this expects the depth to be judged before the
                        // fields are.
                        return Replaced(SampleText(), "\"hostName\": \"bench-host\"",
                                        "\"hostName\": " + std::string(40, '[') +
                                            std::string(40, ']'));
                    },
                    "nests more than 16 levels deep"},
        HostileText{"bracketsInTextAreNoNesting",
                    [] {
                        // The suite can only show refusals, so a second fault is planted. Being
                        // refused for the unknown field "extra" shows that the hundred brackets
                        // inside the string were not counted as nesting.
                        return Spoiled([](Json& d) {
                            d["hostName"] = std::string(100, '[');
                            d["extra"] = 1;
                        });
                    },
                    "extra is not a field"},
        // An escaped quote does not end the text: the brackets after it are still text.
        HostileText{"bracketsAfterAnEscapedQuoteAreNoNesting",
                    [] {
                        // dump writes the quote as \", so the text reads "x\"[[[ and so on. A
                        // depth count that took that quote for the end of the string would see a
                        // hundred levels and give the wrong reason.
                        return Spoiled([](Json& d) {
                            d["hostName"] = "x\"" + std::string(100, '[');
                            d["extra"] = 1;
                        });
                    },
                    "extra is not a field"},
        // An escaped backslash does not escape the quote that ends the text: the brackets after
        // it nest.
        HostileText{"aQuoteAfterAnEscapedBackslashEndsTheText",
                    [] {
                        // The text becomes "hostName": "x\\", "deep": [[[ and so on. If the second
                        // backslash were taken to escape the quote, the string would seem to end
                        // at the quote before deep and a new one to begin after it, so the forty
                        // brackets would pass as text and the nesting would be missed.
                        return Replaced(SampleText(), "\"hostName\": \"bench-host\"",
                                        "\"hostName\": \"x\\\\\", \"deep\": " +
                                            std::string(40, '[') + std::string(40, ']'));
                    },
                    "nests more than 16 levels deep"},
        HostileText{"huge", [] { return std::string(kLargestRecordFileBytes + 1, ' '); },
                    "is too large to be a Varnel record"}),
    [](const testing::TestParamInfo<HostileText>& info) { return std::string(info.param.name); });

TEST(RecordFile, ReadsBackEverySampleRecord) {
    for (const RunRecord& written : {sample::Complete(), sample::Aborted(), sample::Failed(),
                                     sample::Tmpfs(), sample::Layered(), sample::FourRuns()}) {
        // This is the way out and back that a saved file takes: record to JSON, JSON to text, text
        // to record.
        const RecordLoad loaded = RecordFromText(RecordToJson(written).dump(2));
        ASSERT_TRUE(loaded.record) << loaded.reason;
        EXPECT_EQ(loaded.reason, "");
        // Comparing the two texts covers whatever RecordToJson writes, key order included. A field
        // it does not write would not be noticed here.
        EXPECT_EQ(RecordToJson(*loaded.record).dump(2), RecordToJson(written).dump(2));
    }
}

// A file varnel-cli --json wrote under schema 1, kept as it was: every later program reads it.
TEST(RecordFile, ReadsTheKeptSchemaOneFile) {
    // The macro has to be a string literal, since it is joined to the path by standing next to it.
    const RecordLoad loaded = LoadRecordFile(VARNEL_SOURCE_DIR "/tests/fixtures/schema1-run.json");
    ASSERT_TRUE(loaded.record) << loaded.reason;
    const RunRecord& record = *loaded.record;
    EXPECT_EQ(record.storage.device, "vda");
    // Fatal, because the lines below index runs[0], which an empty list does not have.
    ASSERT_EQ(record.runs.size(), 1u);
    EXPECT_TRUE(record.runs[0].Complete());
    EXPECT_EQ(record.runs[0].phases[0].bytes, 10u * sample::kMB);
    // Reading the old file is not enough: the median must also be computable from what was read.
    EXPECT_TRUE(MedianMBPerSecond(record, TimedPhase::Read).has_value());
}

// Gives each test a new directory of its own, so tests that run at the same time can use the same
// file names without meeting.
class RecordFileOnDisk : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-records-XXXXXX").string();
        // mkdtemp writes the chosen name over the six Xs, so it needs a buffer it may change, and
        // pattern holds the real path only afterwards. If it fails, the fatal check keeps the test
        // body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes the directory with whatever the test left in it, the FIFO and the sparse file
    // included.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Builds a path and creates nothing; the check of a missing file relies on that.
    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(RecordFileOnDisk, ReadsAFileTheWriterWrote) {
    {
        // The inner block closes the stream, which writes out its buffer, before the loader opens
        // the file.
        std::ofstream out(File("run.json"));
        out << SampleText();
    }
    const RecordLoad loaded = LoadRecordFile(File("run.json"));
    ASSERT_TRUE(loaded.record) << loaded.reason;
    EXPECT_EQ(loaded.record->storage.disks.size(), sample::Layered().storage.disks.size());
}

TEST_F(RecordFileOnDisk, RefusesWhatIsNoRegularFileOrTooLargeWithoutReadingIt) {
    // Fatal, since without the FIFO the next check would be about a missing file.
    ASSERT_EQ(mkfifo(File("fifo").c_str(), 0600), 0);
    // No writer ever opens the FIFO: a loader that opened it would wait for ever.
    EXPECT_EQ(LoadRecordFile(File("fifo")).reason, "is not a regular file");
    // The directory itself exists and can be opened, but is no more a regular file than the FIFO
    // is.
    EXPECT_EQ(LoadRecordFile(dir_).reason, "is not a regular file");
    // rfind with position 0 matches only at the start, so the reason must begin with these words;
    // what follows them is left open.
    EXPECT_EQ(LoadRecordFile(File("missing")).reason.rfind("cannot be read: ", 0), 0u);
    // A sparse file larger than any record: refused by its size, not read into memory.
    { std::ofstream out(File("huge.json")); }
    // resize_file needs a file that exists, hence the empty one made first. The size is 8 GiB, and
    // the 8 is a uintmax_t because shifting a plain int that far would overflow.
    std::filesystem::resize_file(File("huge.json"), std::uintmax_t{8} << 30);
    EXPECT_NE(LoadRecordFile(File("huge.json")).reason.find("is too large"), std::string::npos);
}

// A broken file is answered in words its reader can act on: what the file is not, then what is
// wrong and where, never the parser's own text.
struct BrokenFile {
    const char* name;
    // Held ready as a string, not as a function like the text in HostileText, because these
    // contents are short.
    std::string contents;
    const char* reason; // the whole reason
};

void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrokenRecordFile : public RecordFileOnDisk, public testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenRecordFile, SaysWhatIsWrongAndWhere) {
    const std::string path = File("broken.json");
    {
        // Binary mode writes the newlines as given, and the lines and columns in the reasons are
        // counted from them.
        std::ofstream out(path, std::ios::binary);
        out << GetParam().contents;
    }
    const RecordLoad loaded = LoadRecordFile(path);
    EXPECT_FALSE(loaded.record);
    // The whole reason is compared, so a change to the loader's wording has to be made in the
    // cases below too.
    EXPECT_EQ(loaded.reason, GetParam().reason);
    // The JSON library opens its exception messages with this mark. The check guards against a
    // case whose expected reason was itself copied from such a message.
    EXPECT_EQ(loaded.reason.find("json.exception"), std::string::npos);
}

// Worked columns: in {} {} the second object starts at column 4, the first character that does not
// belong. A text cut short is placed at its last character: {"schema": 3, "runs": [ is 23
// characters long. In the cut string, two spaces, the quoted key, the colon and a space fill
// columns 1 to 14, the opening quote is 15 and bénch ends at 20; counted in bytes it would be 21.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenRecordFile,
    testing::Values(
        BrokenFile{"empty", "", "is not a Varnel record: the file is empty"},
        BrokenFile{"blank", "  \n\t\n", "is not a Varnel record: the file holds only blank space"},
        BrokenFile{"notJson", "{x",
                   "is not a Varnel record: the text is not valid JSON at line 1, column 2"},
        // Lines count from the newlines, columns in characters: "é" is one.
        BrokenFile{"notJsonLater", "{\n  \"host\": \"é\",\n  oops\n}",
                   "is not a Varnel record: the text is not valid JSON at line 3, column 3"},
        BrokenFile{"moreAfterTheJson", "{} {}",
                   "is not a Varnel record: the text is not valid JSON at line 1, column 4"},
        BrokenFile{"truncated", "{\"schema\": 3, \"runs\": [",
                   "is not a Varnel record: the text ends at line 1, column 23 before its JSON "
                   "is complete, as if the file had been cut short"},
        BrokenFile{"truncatedInAString", "{\n  \"hostName\": \"bénch",
                   "is not a Varnel record: the text ends at line 2, column 20 before its JSON "
                   "is complete, as if the file had been cut short"},
        BrokenFile{"list", "[1, 2]", "is not a Varnel record: the document is not a JSON object"},
        BrokenFile{"text", "\"a run\"",
                   "is not a Varnel record: the document is not a JSON object"},
        BrokenFile{"otherObject", "{\"name\": \"package\"}",
                   "is not a Varnel record: the document has no \"schema\" number, which every "
                   "record has"},
        BrokenFile{"recordWithoutItsFields", "{\"schema\": 3}",
                   "is not a Varnel record: kind is missing"}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

} // namespace
