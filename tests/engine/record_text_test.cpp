// The record as people read it: the storage line, the verdict line and the block they paste.
#include "engine/record_text.h"
#include "sample_records.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace {

struct SizeCase {
    std::uint64_t bytes;
    const char* text;
};

class SizeTable : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTable, WritesBinaryUnits) {
    EXPECT_EQ(SizeText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeTable,
                         testing::Values(SizeCase{0, "0 B"}, SizeCase{512, "512 B"},
                                         SizeCase{1536, "1.5 KiB"},
                                         SizeCase{256ull << 30, "256 GiB"},
                                         SizeCase{1000204886016, "931.5 GiB"},
                                         SizeCase{2000398934016, "1.8 TiB"}));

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
    disk.link = LinkRate{"6.0 Gbit/s", 6000000000};
    storage.disks = {disk};
    return storage;
}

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

StorageIdentity UnexaminedDevice() {
    StorageIdentity storage;
    storage.path = "/mnt/x";
    storage.device = "sdz";
    return storage;
}

struct StorageCase {
    const char* name;
    StorageIdentity (*make)();
    const char* line;
};

class StorageTable : public testing::TestWithParam<StorageCase> {};

TEST_P(StorageTable, NamesFolderDiskAndFileSystem) {
    EXPECT_EQ(StorageLine(GetParam().make()), GetParam().line);
}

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

TEST(VerdictLine, OnlyForAVerdictOtherThanDisk) {
    const RunRecord record = sample::Complete();
    EXPECT_EQ(VerdictLine(record.runs[0].phases[0]), "");
    EXPECT_EQ(VerdictLine(record.runs[0].phases[2]),
              "cache: the disk moved 3 % of these bytes; the figure is mostly the cache's");
    EXPECT_EQ(VerdictLine(sample::Aborted().runs[0].phases[1]), "");
}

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
    void SetUp() override {
        saved_ = qgetenv("TZ");
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "IST-5:30");
    }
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
    EXPECT_EQ(RecordText(sample::Complete()),
              rule +
                  "\n"
                  "Varnel 2.10.16.222, 2026-12-17 19:35:09\n" +
                  rule +
                  "\n"
                  "/var/tmp on vda: virtio, 256 GiB, ext4\n"
                  "Test size 1024 MB, block size 64 KB, cache disabled, random read/write\n"
                  "Sequential write: 1024MB in 12.34s = 83.0MB per second, 1327.7 operations "
                  "per second, device moved 100 %\n"
                  "Sequential read: 1024MB in 10.00s = 102.4MB per second, 1638.4 operations "
                  "per second, device moved 100 %\n"
                  "Random access: 102MB in 3.00s = 34.1MB per second, 546.0 operations per "
                  "second, device moved 3 %\n"
                  "  cache: the disk moved 3 % of these bytes; the figure is mostly the cache's\n" +
                  rule +
                  "\n"
                  "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-28-amd64\n");
}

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
