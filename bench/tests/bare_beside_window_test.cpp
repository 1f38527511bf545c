// The bare loop beside the window: its read and random phases read Varnel's own test file, kept
// by a second name, just before or just after Varnel's phases; nothing of it stays behind.
#include "bench/bare_beside_window.h"
#include "bench/bench_error.h"
#include "bench/tests/disk_temporary_directory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr RunSizes kSizes{2, 64};

// Stands in for Varnel's run: its test file, written whole, then deleted at the end.
void WriteVarnelFile(const QString& fileName) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(
        file.write(QByteArray(static_cast<int>(kSizes.BlockCount() * kSizes.BlockBytes()), '\x5a')),
        kSizes.BlockCount() * kSizes.BlockBytes());
}

// Which of the bare loop's phases have a figure.
std::array<bool, kPhaseCount> Measured(const BareBesideWindow& bare) {
    const ToolRun run = bare.Result();
    return {run.mbPerSecond[kWritePhase] > 0, run.mbPerSecond[kReadPhase] > 0,
            run.mbPerSecond[kRandomPhase] > 0};
}

struct OrderCase {
    const char* name;
    bool first;
    // The phases measured after each step: before the run, at the write, read and random
    // announcements, after the run.
    std::array<std::array<bool, kPhaseCount>, 5> measured;
};
void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class BareBesideWindowOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(BareBesideWindowOrder, ReadsVarnelsFileBeforeOrAfterEachOfItsPhases) {
    const OrderCase& c = GetParam();
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-beside-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    const QString varnelFile = directory.filePath("VRN1A2B.tmp");
    {
        BareBesideWindow bare(directory.path(), directory.filePath("varnel-bench-bare-1.dat"),
                              c.first, kSizes, false, 0);
        bare.BeforeRun();
        EXPECT_EQ(Measured(bare), c.measured[0]) << "before the run";
        WriteVarnelFile(varnelFile);
        bare.AtPhaseAnnounced(kWritePhase);
        EXPECT_EQ(Measured(bare), c.measured[1]) << "at the write";
        bare.AtPhaseAnnounced(kReadPhase);
        EXPECT_EQ(Measured(bare), c.measured[2]) << "at the read";
        bare.AtPhaseAnnounced(kRandomPhase);
        EXPECT_EQ(Measured(bare), c.measured[3]) << "at the random phase";
        bare.AtPhaseAnnounced(kPhaseCount); // "Done!"
        ASSERT_TRUE(QFile::remove(varnelFile));
        bare.AfterRun();
        EXPECT_EQ(Measured(bare), c.measured[4]) << "after the run";
        EXPECT_TRUE(QDir(directory.path()).isEmpty()) << "the bare loop left a file";
    }
}

INSTANTIATE_TEST_SUITE_P(Bench, BareBesideWindowOrder,
                         testing::Values(OrderCase{"First",
                                                   true,
                                                   {{{true, false, false},
                                                     {true, false, false},
                                                     {true, true, false},
                                                     {true, true, true},
                                                     {true, true, true}}}},
                                         OrderCase{"After",
                                                   false,
                                                   {{{false, false, false},
                                                     {false, false, false},
                                                     {false, false, false},
                                                     {false, true, false},
                                                     {true, true, true}}}}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                             return std::string(info.param.name);
                         });

// A run that never wrote its file (a refused size, a full disk) gives no bare figures either,
// and the reason, instead of figures for some other file.
TEST(BenchBareBesideWindow, NoVarnelFileIsAnErrorAndLeavesNothing) {
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-beside-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    {
        BareBesideWindow bare(directory.path(), directory.filePath("varnel-bench-bare-1.dat"),
                              false, kSizes, false, 0);
        bare.BeforeRun();
        bare.AtPhaseAnnounced(kReadPhase);
        bare.AfterRun();
        try {
            bare.Result();
            ADD_FAILURE() << "no error";
        } catch (const BenchError& error) {
            EXPECT_NE(std::string(error.what()).find("found 0 new test files"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(QDir(directory.path()).isEmpty());
}

// Test files that were there before the run are not Varnel's: only the new one is kept.
TEST(BenchBareBesideWindow, KeepsOnlyTheFileTheRunMade) {
    QTemporaryDir directory(DiskTemporaryDirectory() + "/varnel-beside-test-XXXXXX");
    ASSERT_TRUE(directory.isValid());
    const QString older = directory.filePath("VRN0000.tmp");
    WriteVarnelFile(older);
    {
        BareBesideWindow bare(directory.path(), directory.filePath("varnel-bench-bare-1.dat"), true,
                              kSizes, false, 0);
        bare.BeforeRun();
        const QString varnelFile = directory.filePath("VRN1A2B.tmp");
        WriteVarnelFile(varnelFile);
        bare.AtPhaseAnnounced(kReadPhase);
        EXPECT_TRUE(QFile::exists(directory.filePath("varnel-bench-bare-1.dat.varnel")));
        EXPECT_EQ(QFileInfo(directory.filePath("varnel-bench-bare-1.dat.varnel")).size(),
                  QFileInfo(varnelFile).size());
        bare.AtPhaseAnnounced(kRandomPhase);
        ASSERT_TRUE(QFile::remove(varnelFile));
        bare.AfterRun();
        EXPECT_NO_THROW(bare.Result());
    }
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::Files), QStringList{"VRN0000.tmp"});
}

} // namespace
