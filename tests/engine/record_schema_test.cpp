// The JSON Schema in docs/ describes what the serializer writes: each sample record passes the
// validator, and documents that break the schema's rules are caught by it.
#include "engine/record_json.h"
#include "sample_records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// The tests expect exit status 0 for a document that fits the schema and 1 for one that breaks it.
// The default of -1 matches neither, so a result left unfilled cannot pass for an answer.
struct Validation {
    int exitStatus = -1;
    QString faults;
};

// The validator a CMake test can run on any file: python3 validate_json_schema.py SCHEMA FILE...
class SchemaValidation : public testing::Test {
protected:
    // Writes the document to a file of its own, runs the script on it and returns the exit status
    // with what the script wrote to stderr. The checks in here are EXPECT, since gtest's ASSERT
    // macros need a function that returns void.
    Validation Validate(const Json& document) {
        // The counter grows before use, so the first file is record1.json and a test that
        // validates several documents gives each its own name.
        const QString path = folder_.filePath(QString("record%1.json").arg(++files_));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(document.dump(2)));
        // Closing flushes what Qt still buffers. Without it the other process could read an empty
        // or cut-off document.
        file.close();
        QProcess python;
        // The arguments go as a list and through no shell, so a source folder with spaces in its
        // path needs no quoting.
        python.start("python3",
                     {QString(VARNEL_SOURCE_DIR) + "/tests/support/validate_json_schema.py",
                      QString(VARNEL_SOURCE_DIR) + "/docs/run-record.schema.json", path});
        // start() does not wait for the script; the exit status and stderr are complete once it
        // has finished. A script still running after 60 s fails the test here.
        EXPECT_TRUE(python.waitForFinished(60000));
        QFile::remove(path);
        return {python.exitCode(), QString::fromUtf8(python.readAllStandardError())};
    }

    // Runs while folder_ still exists, as members are destroyed after TearDown. It holds Validate
    // to removing each file it writes.
    void TearDown() override {
        EXPECT_TRUE(QDir(folder_.path()).isEmpty()) << "a record file was left behind";
    }

private:
    // QCoreApplication keeps a reference to argc, so argc_ has to be declared before application_:
    // members are built in this order and destroyed in reverse.
    int argc_ = 0;
    QCoreApplication application_{argc_, nullptr};
    QTemporaryDir folder_;
    int files_ = 0;
};

TEST_F(SchemaValidation, EverySampleRecordIsValid) {
    // The sample functions share one signature, which lets the braced list deduce a single pointer
    // type. A new sample record belongs in this list too.
    for (auto make : {sample::Complete, sample::Aborted, sample::Failed, sample::Tmpfs,
                      sample::Layered, sample::FourRuns, sample::AtDepth, sample::CappedThreads,
                      sample::Profile, sample::Sustained}) {
        const Validation result = Validate(RecordToJson(make()));
        EXPECT_EQ(result.exitStatus, 0) << result.faults.toStdString();
    }
}

// A record that a program of schema 1 wrote is described too.
TEST_F(SchemaValidation, ARecordOfSchemaOneIsValid) {
    std::ifstream file(std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema1-run.json");
    ASSERT_TRUE(file);
    const Json document = Json::parse(file);
    // Pins the fixture's version. If the file were replaced by one of a later schema, the checks
    // below would say nothing about schema 1.
    ASSERT_EQ(document["schema"], 1);
    const Validation result = Validate(document);
    EXPECT_EQ(result.exitStatus, 0) << result.faults.toStdString();
    // The unchanged document has just passed, so the added member alone accounts for the refusal.
    Json withKind = document;
    withKind["kind"] = "run";
    EXPECT_EQ(Validate(withKind).exitStatus, 1) << "schema 1 has no kind";
}

// A record a schema-2 program wrote, whose p99.9 was a number wherever it fell, is described.
TEST_F(SchemaValidation, ARecordOfSchemaTwoIsValid) {
    std::ifstream file(std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema2-depth.json");
    ASSERT_TRUE(file);
    const Json document = Json::parse(file);
    ASSERT_EQ(document["schema"], 2);
    const Validation result = Validate(document);
    EXPECT_EQ(result.exitStatus, 0) << result.faults.toStdString();
    // Each entry pairs the words for the failure message with an edit. The lambdas capture
    // nothing, so they convert to plain function pointers.
    const std::vector<std::pair<const char*, void (*)(Json&)>> laterFields{
        {"a null percentile",
         [](Json& d) { d["runs"][0]["phases"][0]["latency"]["p999Us"] = nullptr; }},
        {"the clock's ns", [](Json& d) { d["runs"][0]["phases"][0]["elapsedNs"] = 148'000'000; }},
        {"the file space", [](Json& d) { d["runs"][0]["phases"][0]["fileSpace"] = "allocated"; }},
        {"the depth asked",
         [](Json& d) {
             d["settings"]["requestedDepth"] = {{"depth", 64}, {"threads", 2}};
         }},
    };
    for (const auto& [what, add] : laterFields) {
        // A fresh copy for each field, so that one refused field cannot hide another that the
        // schema lets through.
        Json later = document;
        add(later);
        EXPECT_EQ(Validate(later).exitStatus, 1) << "schema 2 has no " << what;
    }
}

// Each spoiler edits the sample from AtDepth, which EverySampleRecordIsValid shows to pass when
// left alone, so status 1 comes from the edit.
TEST_F(SchemaValidation, RecordsThatBreakTheRulesAreCaught) {
    const std::vector<std::pair<const char*, void (*)(Json&)>> spoilers{
        {"a member of no record", [](Json& d) { d["settings"]["quiet"] = false; }},
        {"a missing member", [](Json& d) { d.erase("kernelRelease"); }},
        {"a later schema", [](Json& d) { d["schema"] = 4; }},
        {"schema 3 without a phase's ns",
         [](Json& d) { d["runs"][0]["phases"][0].erase("elapsedNs"); }},
        {"schema 3 without a phase's file space",
         [](Json& d) { d["runs"][0]["phases"][1].erase("fileSpace"); }},
        {"an unknown file space",
         [](Json& d) { d["runs"][0]["phases"][0]["fileSpace"] = "sparse"; }},
        {"ns of no time", [](Json& d) { d["runs"][0]["phases"][0]["elapsedNs"] = 0; }},
        {"a percentile as text",
         [](Json& d) { d["runs"][0]["phases"][0]["latency"]["p999Us"] = "-"; }},
        {"a depth asked without its threads",
         [](Json& d) {
             d["settings"]["requestedDepth"] = {{"depth", 64}};
         }},
        {"a depth asked beyond the range",
         [](Json& d) {
             d["settings"]["requestedDepth"] = {{"depth", 4096}, {"threads", 1}};
         }},
        {"schema 2 without its kind", [](Json& d) { d.erase("kind"); }},
        {"schema 2 without the engine", [](Json& d) { d["settings"].erase("engine"); }},
        {"schema 2 without a phase's latency",
         [](Json& d) { d["runs"][0]["phases"][1].erase("latency"); }},
        {"schema 1 with the fields of schema 2", [](Json& d) { d["schema"] = 1; }},
        {"a latency without its tail",
         [](Json& d) {
             d["runs"][0]["phases"][0]["latency"] = {{"count", 1}, {"meanUs", 2.0}};
         }},
        {"an unknown engine", [](Json& d) { d["settings"]["engine"] = "aio"; }},
        {"schema 2 without the device's reads",
         [](Json& d) { d["runs"][0]["phases"][0].erase("deviceReadBytes"); }},
        {"a run with a sustained part", [](Json& d) { d["sustained"] = Json::object(); }},
        {"a sustained record without its part", [](Json& d) { d["kind"] = "sustained"; }},
        {"an unknown cache mode", [](Json& d) { d["settings"]["cache"] = "sometimes"; }},
        {"a local time", [](Json& d) { d["startedAt"] = "2026-12-17 15:05:09"; }},
        {"a rate as text", [](Json& d) { d["runs"][0]["phases"][0]["mbPerSecond"] = "83.0"; }},
        {"a failure without its stage",
         [](Json& d) {
             // The rate and the verdict go null with the outcome, so that the figures of a
             // finished phase are not what gets the document refused.
             d["runs"][0]["phases"][0]["outcome"] = "error";
             d["runs"][0]["phases"][0]["mbPerSecond"] = nullptr;
             d["runs"][0]["phases"][0]["verdict"] = nullptr;
         }},
        {"a serial number", [](Json& d) { d["storage"]["disks"][0]["serial"] = "S4EVNX0N"; }},
    };
    for (const auto& [what, spoil] : spoilers) {
        Json document = RecordToJson(sample::AtDepth());
        spoil(document);
        // Exactly 1, not just any failure: python3 exits with 2 when it cannot open its script,
        // and that must not count as a caught record.
        EXPECT_EQ(Validate(document).exitStatus, 1) << what;
    }
}

} // namespace
