// varnel-cli compare on record files the serializer wrote: the medians side by side with their
// ratios, what differs marked, and a file that is no record refused with exit status 2.
#include "cli_process.h"
#include "engine/record_json.h"
#include "engine/run_plan.h"
#include "engine/sample_records.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class CliCompare : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& contents) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }
    QString WriteRecord(const QString& name, const RunRecord& record) {
        return Write(name, QByteArray::fromStdString(RecordToJson(record).dump(2)));
    }
    QString Missing() const { return folder_.filePath("missing.json"); }

private:
    QTemporaryDir folder_;
};

// The line of a phase in the table, its cells split on the spaces between them.
QStringList Row(const CliResult& result, const QString& phase) {
    for (const QString& line : result.OutLines())
        if (line.startsWith(phase + " "))
            return line.split(QRegularExpression("\\s{2,}"), Qt::SkipEmptyParts);
    ADD_FAILURE() << "no row " << phase.toStdString() << " in\n" << result.out.toStdString();
    return {};
}

TEST_F(CliCompare, SetsMediansSideBySideWithTheirRatioToTheFirst) {
    RunRecord slower = sample::Complete();
    slower.runs[0].phases[0].mbPerSecond = 41.5;
    slower.runs[0].phases[1].mbPerSecond = 204.8;
    const CliResult result =
        RunCli({"compare", WriteRecord("base.json", sample::Complete()),
                WriteRecord("slower.json", slower), WriteRecord("four.json", sample::FourRuns())});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(Row(result, "write").mid(1), QStringList({"83.0", "41.5 (0.50)", "95.0 (1.14)"}));
    EXPECT_EQ(Row(result, "read").mid(1), QStringList({"102.4", "204.8 (2.00)", "102.4 (1.00)"}));
    EXPECT_EQ(Row(result, "random").mid(1), QStringList({"34.1", "34.1 (1.00)", "34.1 (1.00)"}));
    EXPECT_TRUE(result.out.contains("* runs: [1] 1; [2] 1; [3] 4\n")) << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("* disk")) << result.out.toStdString();
}

// A record a schema-1 program wrote (the fixture: a real run of 10 MB) beside a run at depth:
// both read, and the depth and engine that differ are marked.
TEST_F(CliCompare, ReadsASchemaOneRecordBesideARunAtDepth) {
    const QString schemaOne =
        QStringLiteral(VARNEL_SOURCE_DIR) + "/tests/fixtures/schema1-run.json";
    const CliResult result =
        RunCli({"compare", schemaOne, WriteRecord("depth.json", sample::AtDepth())});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(Row(result, "write").size(), 3) << result.out.toStdString();
    EXPECT_EQ(Row(result, "random").size(), 3) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(
        "* depth: [1] 1 in flight on 1 thread; [2] 32 in flight on 2 threads\n"))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("* engine: [1] classic; [2] io_uring\n"))
        << result.out.toStdString();
}

// The record with another block size: a tenth as many random operations of the larger blocks,
// so that the random phase moves that plan's bytes, or the loader rightly refuses the record.
RunRecord WithBlockKB(RunRecord record, std::int32_t blockKB) {
    record.settings.blockKB = blockKB;
    RunSettings settings;
    settings.testSizeMB = record.settings.sizeMB;
    settings.blockSizeKB = blockKB;
    const RunPlan plan = *PlanRun(settings);
    PhaseRecord& random = record.runs[0].phases[2];
    random.bytes = plan.PhaseBytes(TimedPhase::Random);
    for (PhaseSample& sample : random.samples)
        sample.bytes = std::min(sample.bytes, random.bytes);
    return record;
}

TEST_F(CliCompare, MarksTheDiskFileSystemAndSettingsThatDiffer) {
    RunRecord tmpfs = WithBlockKB(sample::Tmpfs(), 1024);
    tmpfs.settings.cacheMode = CacheMode::Enabled;
    tmpfs.settings.flush = true;
    const CliResult result = RunCli({"compare", WriteRecord("disk.json", sample::Complete()),
                                     WriteRecord("tmpfs.json", tmpfs)});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    const std::string out = result.out.toStdString();
    EXPECT_NE(out.find("\nDiffers:\n"), std::string::npos) << out;
    EXPECT_NE(out.find("* disk: [1] vda: virtio, 256 GiB; [2] no block device\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("* file system: [1] ext4; [2] tmpfs\n"), std::string::npos) << out;
    EXPECT_NE(out.find("* block size: [1] 64 KB; [2] 1024 KB\n"), std::string::npos) << out;
    EXPECT_NE(out.find("* cache: [1] cache disabled; [2] cache enabled with flush\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("* test size"), std::string::npos) << out;
}

TEST_F(CliCompare, MarksWhatAnyFileChangesNotOnlyTheLast) {
    const RunRecord larger = WithBlockKB(sample::Complete(), 1024);
    const CliResult result =
        RunCli({"compare", WriteRecord("a.json", sample::Complete()),
                WriteRecord("larger.json", larger), WriteRecord("c.json", sample::Complete())});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("* block size: [1] 64 KB; [2] 1024 KB; [3] 64 KB\n"))
        << result.out.toStdString();
    EXPECT_FALSE(result.out.contains("are the same")) << result.out.toStdString();
}

TEST_F(CliCompare, SaysWhenNothingDiffers) {
    const CliResult result = RunCli({"compare", WriteRecord("a.json", sample::Complete()),
                                     WriteRecord("b.json", sample::Complete())});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("The disks, file systems and settings are the same."))
        << result.out.toStdString();
}

TEST_F(CliCompare, AFileWithoutACompleteRunHasNoMedianAndNoRatio) {
    const CliResult result = RunCli({"compare", WriteRecord("aborted.json", sample::Aborted()),
                                     WriteRecord("done.json", sample::Complete())});
    ASSERT_EQ(result.exitStatus, 0) << result.err.toStdString();
    EXPECT_EQ(Row(result, "write").mid(1), QStringList({"-", "83.0 (-)"}));
}

struct RefusedFile {
    const char* name;
    QByteArray contents; // empty: the file does not exist
    const char* reason;
};

TEST_F(CliCompare, RefusesAFileThatIsNoRecordOfThisSchema) {
    nlohmann::ordered_json otherSchema = RecordToJson(sample::Complete());
    otherSchema["schema"] = 4;
    const std::vector<RefusedFile> refusals{
        {"missing.json", {}, "cannot be read: No such file or directory"},
        {"broken.json", "{\"schema\": 1, \"runs\": [",
         "is not a Varnel record: the text ends at line 1, column 23 before its JSON is complete"},
        {"other.json", QByteArray::fromStdString(otherSchema.dump()), "schema 4"},
        {"list.json", "[1, 2]", "not a JSON object"},
        {"old.json", "{\"version\": \"2.10.16.222\", \"runs\": []}", "no \"schema\""},
    };
    const QString good = WriteRecord("good.json", sample::Complete());
    for (const RefusedFile& refused : refusals) {
        const QString path =
            refused.contents.isEmpty() ? Missing() : Write(refused.name, refused.contents);
        const CliResult result = RunCli({"compare", good, path});
        EXPECT_EQ(result.exitStatus, 2) << refused.name;
        EXPECT_TRUE(result.err.contains("varnel-cli compare: " + path + " "))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(refused.reason)) << result.err.toStdString();
        EXPECT_EQ(result.out, "") << refused.name;
    }
}

TEST_F(CliCompare, NeedsAtLeastOneFile) {
    const CliResult result = RunCli({"compare"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_FALSE(result.err.isEmpty());
}

// With no file or one, it says what it needs, not CLI11's "files is required".
TEST_F(CliCompare, SaysItNeedsTwoOrMoreRecordFiles) {
    for (const QStringList& arguments :
         {QStringList{"compare"},
          QStringList{"compare", WriteRecord("one.json", sample::Complete())}}) {
        const CliResult result = RunCli(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_TRUE(result.err.contains("needs two or more record files"))
            << result.err.toStdString();
        EXPECT_FALSE(result.err.contains("required")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
