// Which storage a folder lives on: small fake sysfs trees laid out as the kernel lays them out
// (the machines that run the tests have no device-mapper, md, USB, SATA or NVMe disks) with a
// mount table of their own, and real mounts: ext4 on a loop device, a tmpfs, a missing folder.
#include "fake_sysfs.h"
#include "private_mount.h"

#include "platform/block_device.h"
#include "platform/storage_identity.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sys/inotify.h>

namespace fs = std::filesystem;
using namespace fake_sysfs;

namespace {

// Reports whether anything opened or read the watched files since it began watching.
class OpenWatch {
public:
    // The files must exist already, and what happened to them before this point goes unreported.
    // IN_NONBLOCK matters for AnyOpened(): without it, a read with no event waiting would hang the
    // test.
    explicit OpenWatch(const std::vector<fs::path>& files)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        // IN_ACCESS adds reads made through a descriptor that was opened before the watch began.
        for (const fs::path& file : files)
            EXPECT_GE(inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS), 0) << file;
    }
    // A copy would close the same descriptor a second time.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }

    // An empty queue makes read() return -1 with EAGAIN, which counts as nothing opened. Reading
    // also removes the events, so a second call tells only of what came after the first.
    bool AnyOpened() const {
        // The kernel fills the buffer with inotify_event records, hence the alignment; a buffer
        // too small for the next record would make read() fail.
        alignas(inotify_event) char events[4096];
        return read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
};

// Relative to the root of the fake tree. SataDisk() and the AtaPort() calls share it, so that a
// port's link sits under the same controller as the disk.
constexpr const char* kSataController = "devices/pci0000:00/0000:00:17.0";

// A SATA disk sdX on port ataN, with one partition.
std::string SataDisk(FakeSysfs& sys, int port, const std::string& name, const std::string& model,
                     const std::string& partition) {
    // ATA ports count from 1 and SCSI hosts here from 0: port 2 gives
    // ata2/host1/target1:0:0/1:0:0:0.
    const std::string host = std::to_string(port - 1);
    const std::string scsi = std::string(kSataController) + "/ata" + std::to_string(port) +
                             "/host" + host + "/target" + host + ":0:0/" + host + ":0:0:0";
    // Vendor and model carry trailing blanks, as fixed-width SCSI fields do, while SataIdentity()
    // expects "ATA" and the bare model. The identity must therefore trim them.
    sys.File(scsi + "/vendor", "ATA     ");
    sys.File(scsi + "/model", model + "        ");
    const std::string disk = scsi + "/block/" + name;
    // Sector count, rotational flag and sector sizes must agree with SataIdentity(), which states
    // the same figures as the expected result.
    sys.Disk(disk, scsi, 976773168, 0, 512, 4096);
    sys.Partition(disk, partition, 204800);
    // The path stays relative to the fake root, so callers can append "/sda3" to it and hand it to
    // Stacked() or Link().
    return disk;
}

// What a disk is expected to state; no backing file (only loop devices have one).
DiskIdentity Expected(const std::string& name, const std::string& vendor, const std::string& model,
                      std::uint64_t sectors, bool rotational, std::uint32_t logicalBytes,
                      std::uint32_t physicalBytes, Transport transport,
                      std::optional<LinkRate> link = std::nullopt) {
    // Fields not set below keep their defaults; LoopIdentity() adds the two that concern loop
    // devices.
    DiskIdentity disk;
    disk.name = name;
    disk.vendor = vendor;
    disk.model = model;
    // sysfs counts a disk's size in units of 512 bytes whatever its logical sector size. The zram
    // case shows it: 16777216 units are 8 GiB, although its logical sectors are 4096 bytes.
    disk.sizeBytes = sectors * 512;
    disk.rotational = rotational;
    disk.logicalSectorBytes = logicalBytes;
    disk.physicalSectorBytes = physicalBytes;
    disk.transport = transport;
    disk.link = std::move(link);
    return disk;
}

// The counterpart of SataDisk(): a figure changed in one must change in the other. Model and link
// are left to the case, since a link is known only where the case also writes an ATA port with a
// readable speed.
DiskIdentity SataIdentity(const std::string& name, const std::string& model,
                          std::optional<LinkRate> link) {
    return Expected(name, "ATA", model, 976773168, false, 512, 4096, Transport::Sata,
                    std::move(link));
}

// The USB cases differ in their link alone, so the figures of the stick stand here once.
DiskIdentity UsbIdentity(LinkRate link) {
    return Expected("sdb", "SanDisk", "Cruzer Blade", 60062500, true, 512, 512, Transport::Usb,
                    std::move(link));
}

// An NVMe disk in PCI function 0000:3d:00.0 behind a root port whose own link is faster.
void NvmeDisk(FakeSysfs& sys, const std::string& speed, const std::string& width) {
    // The root port's 16.0 GT/s x16 is a decoy. The disk's link is that of the PCI function
    // nearest above it, so an identity that climbs too far, or takes the fastest link, fails the
    // comparison.
    const std::string port = "devices/pci0000:00/0000:00:1d.0";
    sys.File(port + "/current_link_speed", "16.0 GT/s PCIe");
    sys.File(port + "/current_link_width", "16");
    const std::string function = port + "/0000:3d:00.0";
    sys.File(function + "/current_link_speed", speed);
    sys.File(function + "/current_link_width", width);
    const std::string controller = function + "/nvme/nvme0";
    // Padded with blanks that NvmeIdentity() does not expect. No vendor file is written beside it,
    // so the expected vendor is empty even though the model text begins with a maker's name.
    sys.File(controller + "/model", "Samsung SSD 970 EVO Plus 1TB            ");
    sys.Disk(controller + "/nvme0n1", controller, 1953525168, 0, 512, 512);
    sys.Partition(controller + "/nvme0n1", "nvme0n1p3", 1900000000);
}

// Size and sector figures repeat those in NvmeDisk(); the caller supplies the link, because speed
// and width vary by case.
DiskIdentity NvmeIdentity(LinkRate link) {
    return Expected("nvme0n1", "", "Samsung SSD 970 EVO Plus 1TB", 1953525168, false, 512, 512,
                    Transport::Nvme, std::move(link));
}

// A loop device over /var/tmp/x.img; dio as sysfs states it, or no such attribute (none).
void LoopDisk(FakeSysfs& sys, const std::optional<std::string>& dio) {
    // A virtual device has no hardware directory behind it, hence the empty second argument to
    // Disk().
    const std::string loop = "devices/virtual/block/loop3";
    sys.Disk(loop, "", 2097152, 0, 512, 512);
    sys.File(loop + "/loop/backing_file", "/var/tmp/x.img");
    // Leaving the file out differs from writing unusable text into it; the table has a case for
    // either, and both must end as not known.
    if (dio) sys.File(loop + "/loop/dio", *dio);
}

// An empty directIo means the setting is not known, which must stay distinct from false. The size
// is 2097152 units of 512 bytes, 1 GiB.
DiskIdentity LoopIdentity(std::optional<bool> directIo) {
    DiskIdentity disk = Expected("loop3", "", "", 2097152, false, 512, 512, Transport::Loop);
    disk.backingFile = "/var/tmp/x.img";
    disk.loopDirectIo = directIo;
    return disk;
}

// One row of the table: build writes the tree, device is the block device to start from, and the
// rest is the expected answer. Layers run from that device downwards and leave out the disks, so
// starting at a whole disk such as vda expects no layers.
struct TreeCase {
    const char* name;
    std::function<void(FakeSysfs&)> build;
    std::string device;
    std::vector<LayerIdentity> layers;
    std::vector<DiskIdentity> disks;
};

// GoogleTest finds this by argument lookup and prints the case's name; otherwise it would dump the
// struct's raw bytes.
void PrintTo(const TreeCase& c, std::ostream* out) {
    *out << c.name;
}

// A link's text gives the raw rate, while its bitsPerSecond is what remains after line coding.
// SATA at 6.0 Gbit/s with 8b/10b leaves 4,800,000,000. PCIe at 8.0 GT/s x4 with 128b/130b leaves
// 31,507,692,307, the fraction dropped by integer division, and 5 GT/s x2 with 8b/10b leaves
// 8,000,000,000. The expected values must multiply before they divide, as written, or the rounding
// would change.
const TreeCase kTreeCases[] = {
    {"SataPartition",
     [](FakeSysfs& sys) {
         SataDisk(sys, 1, "sda", "Samsung SSD 860 EVO 500GB", "sda2");
         sys.AtaPort(kSataController, 1, "6.0 Gbps");
         sys.AtaPort(kSataController, 2, "1.5 Gbps"); // the next port's link is not this disk's
     },
     "sda2",
     {{"sda2", "partition", ""}},
     {SataIdentity("sda", "Samsung SSD 860 EVO 500GB",
                   LinkRate{"6.0 Gbit/s", 6'000'000'000ull * 8 / 10})}},
    {"SataLinkDown",
     [](FakeSysfs& sys) {
         SataDisk(sys, 1, "sda", "ST1000DM003", "sda1");
         // The speed file exists but holds no rate, so the disk is expected without a link rather
         // than with a rate of zero.
         sys.AtaPort(kSataController, 1, "<unknown>");
     },
     "sda1",
     {{"sda1", "partition", ""}},
     {SataIdentity("sda", "ST1000DM003", std::nullopt)}},
    {"UsbStick",
     [](FakeSysfs& sys) {
         // The pairs run from the root hub down to the stick, each with its speed in Mbit/s. At
         // 480 the expected rate is the full 480,000,000, with no share taken off for coding.
         UsbDisk(sys, {{"usb1", "480"}, {"1-2", "480"}});
     },
     "sdb1",
     {{"sdb1", "partition", ""}},
     {UsbIdentity({"480 Mbit/s", 480'000'000})}},
    // The nearest USB device's speed is the disk's: a full-speed reader behind a 480 hub.
    {"UsbBehindHub",
     [](FakeSysfs& sys) {
         UsbDisk(sys, {{"usb1", "480"}, {"1-1", "480"}, {"1-1.3", "12"}});
     },
     "sdb1",
     {{"sdb1", "partition", ""}},
     {UsbIdentity({"12 Mbit/s", 12'000'000})}},
    {"UsbSuperSpeed",
     [](FakeSysfs& sys) {
         // From 5000 the coding counts: 8b/10b leaves 4,000,000,000 of 5,000,000,000 bit/s. The
         // text also changes unit, from Mbit/s to Gbit/s.
         UsbDisk(sys, {{"usb2", "5000"}, {"2-1", "5000"}});
     },
     "sdb1",
     {{"sdb1", "partition", ""}},
     {UsbIdentity({"5 Gbit/s", 5'000'000'000ull * 8 / 10})}},
    {"UsbSuperSpeedPlus",
     [](FakeSysfs& sys) {
         // This generation codes 128 bits in 132, so the expected rate is 9,696,969,696 bit/s
         // after integer division. Applying the 8/10 of the slower link would give 8,000,000,000.
         UsbDisk(sys, {{"usb2", "10000"}, {"2-1", "10000"}});
     },
     "sdb1",
     {{"sdb1", "partition", ""}},
     {UsbIdentity({"10 Gbit/s", 10'000'000'000ull * 128 / 132})}},
    {"NvmePcie3x4",
     [](FakeSysfs& sys) { NvmeDisk(sys, "8.0 GT/s PCIe", "4"); },
     "nvme0n1p3",
     {{"nvme0n1p3", "partition", ""}},
     {NvmeIdentity({"8.0 GT/s x4", 8'000'000'000ull * 4 * 128 / 130})}},
    // Older kernels write the speed without decimals and without "PCIe".
    {"NvmePcie2x2OlderKernel",
     [](FakeSysfs& sys) { NvmeDisk(sys, "5 GT/s", "2"); },
     "nvme0n1p3",
     {{"nvme0n1p3", "partition", ""}},
     {NvmeIdentity({"5 GT/s x2", 5'000'000'000ull * 2 * 8 / 10})}},
    {"DmCryptOverLvmOverDisk",
     [](FakeSysfs& sys) {
         const std::string disk = SataDisk(sys, 1, "sda", "CT1000MX500SSD1", "sda3");
         sys.AtaPort(kSataController, 1, "3.0 Gbps");
         // Stacked() takes a device and the devices directly below it. Here dm-1 rests on dm-0 and
         // dm-0 on sda3, which gives the three expected layers from top to bottom.
         sys.Stacked("devices/virtual/block/dm-0", {disk + "/sda3"});
         sys.File("devices/virtual/block/dm-0/dm/name", "vg0-root");
         // Both mapped devices are called dm-N, so the kernel name does not tell them apart. The
         // expected kinds, lvm and dm-crypt, go with the uuid prefixes LVM- and CRYPT-, and
         // dm/name supplies the label.
         sys.File("devices/virtual/block/dm-0/dm/uuid",
                  "LVM-Xq3nB0c1Wv3dZ0aa3K8ZR3wMbXo9VDUqaR2cO0zN2nUfz1Ah7ndJqI1KlEb0lPkh");
         sys.Stacked("devices/virtual/block/dm-1", {"devices/virtual/block/dm-0"});
         sys.File("devices/virtual/block/dm-1/dm/name", "luks-5f0c7a2e");
         sys.File("devices/virtual/block/dm-1/dm/uuid",
                  "CRYPT-LUKS2-5f0c7a2e9b0d4e7f8a1b2c3d4e5f6a7b-luks-5f0c7a2e");
     },
     "dm-1",
     {{"dm-1", "dm-crypt", "luks-5f0c7a2e"},
      {"dm-0", "lvm", "vg0-root"},
      {"sda3", "partition", ""}},
     {SataIdentity("sda", "CT1000MX500SSD1", LinkRate{"3.0 Gbit/s", 3'000'000'000ull * 8 / 10})}},
    {"MdRaid1OverTwoDisks",
     [](FakeSysfs& sys) {
         const std::string first = SataDisk(sys, 1, "sda", "WDC WD40EFRX-68N32N0", "sda1");
         const std::string second = SataDisk(sys, 2, "sdb", "WDC WD40EFRX-68N32N0", "sdb1");
         // The members are given with sdb1 first, yet sda1 is expected first: the order of layers
         // and disks must not hang on the order in which the links were made. No ATA ports are
         // written, so neither disk has a link.
         sys.Stacked("devices/virtual/block/md0", {second + "/sdb1", first + "/sda1"});
         sys.File("devices/virtual/block/md0/md/level", "raid1");
     },
     "md0",
     {{"md0", "md", "raid1"}, {"sda1", "partition", ""}, {"sdb1", "partition", ""}},
     {SataIdentity("sda", "WDC WD40EFRX-68N32N0", std::nullopt),
      SataIdentity("sdb", "WDC WD40EFRX-68N32N0", std::nullopt)}},
    // The virtio function's "vendor" is the transport's vendor number, not the disk's maker.
    {"VirtioNoVendor",
     [](FakeSysfs& sys) {
         const std::string function = "devices/pci0000:00/0000:00:02.0/virtio1";
         sys.File(function + "/vendor", "0x1af4");
         sys.File(function + "/device", "0x0002");
         // The fourth argument is the rotational flag. It is 1 here, and the identity must repeat
         // it as true even for a virtual disk.
         sys.Disk(function + "/block/vda", function, 536870912, 1, 512, 512);
     },
     "vda",
     {},
     {Expected("vda", "", "", 536870912, true, 512, 512, Transport::Virtio)}},
    {"SdCard",
     [](FakeSysfs& sys) {
         const std::string card = "devices/platform/fe320000.mmc/mmc_host/mmc1/mmc1:aaaa";
         // An SD card states its product in "name" rather than "model", and the expected identity
         // carries it as the model with an empty vendor.
         sys.File(card + "/name", "SC32G");
         sys.Disk(card + "/block/mmcblk1", card, 62333952, 0, 512, 512);
         sys.Partition(card + "/block/mmcblk1", "mmcblk1p1", 62325760);
     },
     "mmcblk1p1",
     {{"mmcblk1p1", "partition", ""}},
     {Expected("mmcblk1", "", "SC32G", 62333952, false, 512, 512, Transport::Mmc)}},
    {"Zram",
     [](FakeSysfs& sys) { sys.Disk("devices/virtual/block/zram0", "", 16777216, 0, 4096, 4096); },
     "zram0",
     {},
     {Expected("zram0", "", "", 16777216, false, 4096, 4096, Transport::Zram)}},
    // Whether a loop device reaches its file past the page cache decides whose figures it gives.
    {"LoopThroughThePageCache",
     [](FakeSysfs& sys) { LoopDisk(sys, "0"); },
     "loop3",
     {},
     {LoopIdentity(false)}},
    {"LoopWithDirectIo",
     [](FakeSysfs& sys) { LoopDisk(sys, "1"); },
     "loop3",
     {},
     {LoopIdentity(true)}},
    // Kernels before 4.10 have no dio attribute: not known, rather than a guess.
    {"LoopWithoutDioAttribute",
     [](FakeSysfs& sys) { LoopDisk(sys, std::nullopt); },
     "loop3",
     {},
     {LoopIdentity(std::nullopt)}},
    {"LoopUnreadableDio",
     [](FakeSysfs& sys) { LoopDisk(sys, "yes"); },
     "loop3",
     {},
     {LoopIdentity(std::nullopt)}},
};

// Compares field by field so that a failure names the field that differs.
void ExpectSameDisk(const DiskIdentity& actual, const DiskIdentity& expected) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.vendor, expected.vendor);
    EXPECT_EQ(actual.model, expected.model);
    EXPECT_EQ(actual.sizeBytes, expected.sizeBytes);
    EXPECT_EQ(actual.rotational, expected.rotational);
    EXPECT_EQ(actual.logicalSectorBytes, expected.logicalSectorBytes);
    EXPECT_EQ(actual.physicalSectorBytes, expected.physicalSectorBytes);
    // Comparing the names makes a failure print words such as "usb". It relies on the names being
    // distinct, which the TransportNames test pins down.
    EXPECT_STREQ(TransportName(actual.transport), TransportName(expected.transport));
    // Fatal, because the lines below dereference both links. It leaves this helper only; the
    // calling test goes on with its next disk.
    ASSERT_EQ(actual.link.has_value(), expected.link.has_value());
    if (expected.link) {
        EXPECT_EQ(actual.link->text, expected.link->text);
        EXPECT_EQ(actual.link->bitsPerSecond, expected.link->bitsPerSecond);
    }
    EXPECT_EQ(actual.backingFile, expected.backingFile);
    EXPECT_EQ(actual.loopDirectIo, expected.loopDirectIo);
}

// Every text the identity holds, to show that no serial number found its way into one.
std::string AllText(const StorageIdentity& identity) {
    std::string text = identity.path + identity.fileSystemType + identity.mountPoint +
                       identity.mountOptions + identity.device;
    for (const LayerIdentity& layer : identity.layers)
        text += layer.name + layer.kind + layer.label;
    for (const DiskIdentity& disk : identity.disks)
        text += disk.name + disk.vendor + disk.model + disk.backingFile +
                (disk.link ? disk.link->text : "");
    return text;
}

class PlatformStorageIdentityTree : public testing::TestWithParam<TreeCase> {};

// Builds the case's tree, starts watching its serial files, identifies the device and compares
// layers and disks in order. The last two checks show that serial numbers were neither opened nor
// copied into the result.
TEST_P(PlatformStorageIdentityTree, LayersAndDisksAsSysfsStatesThem) {
    ScratchDir scratch;
    FakeSysfs sys(scratch.path());
    GetParam().build(sys);
    // With no serial files to watch, the check on AnyOpened() would pass without proving anything.
    ASSERT_FALSE(sys.serialFiles().empty());
    // Must come after build(), which itself opens the files in order to write them, and before
    // IdentifyDevice(), whose reads are the ones in question.
    const OpenWatch serials(sys.serialFiles());

    StorageIdentity identity;
    // Starting from a device name needs no mount table, so the path given for it does not exist.
    IdentifyDevice(GetParam().device, SystemRoots{scratch.path(), "/nonexistent"}, identity);

    // Fatal, since the loop below indexes both lists by the same position.
    ASSERT_EQ(identity.layers.size(), GetParam().layers.size());
    for (std::size_t i = 0; i < identity.layers.size(); ++i) {
        EXPECT_EQ(identity.layers[i].name, GetParam().layers[i].name) << i;
        EXPECT_EQ(identity.layers[i].kind, GetParam().layers[i].kind) << i;
        EXPECT_EQ(identity.layers[i].label, GetParam().layers[i].label) << i;
    }
    EXPECT_EQ(identity.encrypted(),
              std::any_of(GetParam().layers.begin(), GetParam().layers.end(),
                          [](const auto& layer) { return layer.kind == "dm-crypt"; }));
    ASSERT_EQ(identity.disks.size(), GetParam().disks.size());
    for (std::size_t i = 0; i < identity.disks.size(); ++i)
        ExpectSameDisk(identity.disks[i], GetParam().disks[i]);

    EXPECT_FALSE(serials.AnyOpened()) << "a serial number or WWID file was opened";
    // The watch covers the listed files; this looks at the result, so a serial that arrived by
    // some other route would show as well.
    EXPECT_EQ(AllText(identity).find("4711"), std::string::npos);
}

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlatformStorageIdentityTree, testing::ValuesIn(kTreeCases),
                         [](const testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PlatformStorageIdentityTreePlain, OnlyTheDmCryptLayerMakesItEncrypted) {
    StorageIdentity identity;
    identity.layers = {{"dm-0", "lvm", "vg0-root"}, {"sda3", "partition", ""}};
    EXPECT_FALSE(identity.encrypted());
    // Put in front because layers run from the top down. The answer must change with this one
    // insertion, while lvm and partition alone leave it false.
    identity.layers.insert(identity.layers.begin(), {"dm-1", "dm-crypt", "luks-1"});
    EXPECT_TRUE(identity.encrypted());
}

// A tree whose layers point back at themselves must end, not loop.
TEST(PlatformStorageIdentityTreePlain, LoopingLayersEnd) {
    ScratchDir scratch;
    FakeSysfs sys(scratch.path());
    // The two devices each name the other as the one below, so a walk that does not remember where
    // it has been would go dm-0, dm-1, dm-0 and so on.
    sys.Stacked("devices/virtual/block/dm-0", {"devices/virtual/block/dm-1"});
    sys.Stacked("devices/virtual/block/dm-1", {"devices/virtual/block/dm-0"});
    sys.File("devices/virtual/block/dm-0/dm/name", "a");
    sys.File("devices/virtual/block/dm-1/dm/name", "b");
    StorageIdentity identity;
    IdentifyDevice("dm-0", SystemRoots{scratch.path(), "/nonexistent"}, identity);
    // Starting from dm-0, each device is listed once and the walk then stops. Neither leads to a
    // physical disk, so the disk list stays empty.
    EXPECT_EQ(identity.layers.size(), 2u);
    EXPECT_TRUE(identity.disks.empty());
}

// From the folder itself: its device number leads through dev/block into the fixture tree, and
// the fixture mount table names its mount.
TEST(PlatformStorageIdentityTreePlain, FolderLeadsThroughItsDeviceNumberToTheDisk) {
    ScratchDir scratch;
    // The blank in the name is deliberate: the mount table has to write it as an octal escape,
    // which the identity must decode before it can match the folder.
    const std::string folder = scratch.file("my data/run");
    fs::create_directories(folder);
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The folder's real device number differs between machines, so the link and the mount table
    // below are both built from it at run time.
    const std::string majorMinor = MajorMinor(status.st_dev);

    FakeSysfs sys(scratch.file("sys"));
    const std::string disk = SataDisk(sys, 1, "sda", "Samsung SSD 860 EVO 500GB", "sda2");
    sys.AtaPort(kSataController, 1, "6.0 Gbps");
    // The link leads to the partition, not the disk, which is why one partition layer is expected
    // above sda.
    sys.Link("dev/block/" + majorMinor, disk + "/sda2");
    // A mount table holds resolved paths, and the temporary directory may itself be reached
    // through a symbolic link. The doubled backslash puts the four characters \040 into the file.
    const std::string home = fs::canonical(scratch.path()).string() + "/my\\040data";
    // Both mounts have the same device number and both contain the folder. The deeper one must
    // win; choosing "/" would report relatime instead of noatime. The second line also has the
    // optional field shared:7, so the file system type has to be found after the lone "-" and not
    // at a fixed column.
    std::ofstream(scratch.file("mountinfo"))
        << "27 1 " << majorMinor << " / / rw,relatime - ext4 /dev/sda2 rw\n"
        << "40 27 " << majorMinor << " /data " << home
        << " rw,noatime shared:7 - ext4 /dev/sda2 rw,sync,errors=remount-ro\n";

    const StorageIdentity identity =
        IdentifyStorage(folder, SystemRoots{sys.root(), scratch.file("mountinfo")});
    EXPECT_EQ(identity.path, folder);
    EXPECT_EQ(identity.fileSystemType, "ext4");
    EXPECT_EQ(identity.mountPoint, fs::canonical(scratch.file("my data")).string());
    // The mount's own options come first, then those of the file system, with the repeated "rw"
    // dropped: "rw,noatime" and "rw,sync,errors=remount-ro" join into this text.
    EXPECT_EQ(identity.mountOptions, "rw,noatime,sync,errors=remount-ro");
    EXPECT_EQ(identity.device, "sda2");
    ASSERT_EQ(identity.layers.size(), 1u);
    EXPECT_EQ(identity.layers[0].kind, "partition");
    ASSERT_EQ(identity.disks.size(), 1u);
    ExpectSameDisk(identity.disks[0],
                   SataIdentity("sda", "Samsung SSD 860 EVO 500GB",
                                LinkRate{"6.0 Gbit/s", 6'000'000'000ull * 8 / 10}));
}

// File systems on an anonymous device number are followed through what they name: btrfs's
// device list, the mount table's source, or nothing where the system lists no device (a ZFS
// pool's datasets name the pool only).
struct NamedCase {
    const char* name;
    const char* fileSystem;
    const char* source;
    std::vector<std::string> btrfsDevices; // listed under fs/btrfs/<uuid>/devices/
    // The block devices expected in countedDevices, in order. The first of them is also the
    // expected device; an empty list expects an empty device.
    std::vector<std::string> counted;
    std::vector<std::string> disks;
};

void PrintTo(const NamedCase& c, std::ostream* os) {
    *os << c.name;
}

class PlatformStorageIdentityNamed : public testing::TestWithParam<NamedCase> {};

// Unlike the test above, no dev/block link is written for the folder's number, so the lookup by
// number finds nothing and the identity has to turn to the file system's own device list or the
// mount's source.
TEST_P(PlatformStorageIdentityNamed, AnonymousDeviceNumberLeadsThroughWhatTheFileSystemNames) {
    const NamedCase& c = GetParam();
    ScratchDir scratch;
    const std::string folder = scratch.file("data");
    fs::create_directories(folder);
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    // The folder's real number is no device the fixture tree lists: it is as anonymous as a
    // btrfs subvolume's.
    FakeSysfs sys(scratch.file("sys"));
    // Both disks exist in each case, so an identity that picked the wrong one, or all of them,
    // would be noticed.
    const std::string sda = SataDisk(sys, 1, "sda", "Disk A", "sda1");
    const std::string sdb = SataDisk(sys, 2, "sdb", "Disk B", "sdb1");
    // A second btrfs whose device folder lists no block device. It must not be taken for the
    // mounted one, and in BtrfsNotListed it is the only btrfs there is.
    sys.File("fs/btrfs/0b5e7d1c-other/devices/.keep", "");
    // The third letter of the name picks the disk: "sda1" has 'a' and links below sda, while any
    // other letter links below sdb. Names must therefore follow the sdXN pattern and use these two
    // disks.
    for (const std::string& device : c.btrfsDevices)
        sys.Link("fs/btrfs/3f6a9c2e-uuid/devices/" + device,
                 (device[2] == 'a' ? sda : sdb) + "/" + device);
    // One mount, whose root is the scratch directory above the folder. The source comes from the
    // case and stands after the file system type.
    std::ofstream(scratch.file("mountinfo"))
        << "27 1 " << MajorMinor(status.st_dev) << " / " << fs::canonical(scratch.path()).string()
        << " rw,relatime - " << c.fileSystem << " " << c.source << " rw,compress=zstd:3\n";

    const StorageIdentity identity =
        IdentifyStorage(folder, SystemRoots{sys.root(), scratch.file("mountinfo")});
    EXPECT_EQ(identity.fileSystemType, c.fileSystem);
    EXPECT_EQ(identity.countedDevices, c.counted);
    EXPECT_EQ(identity.device, c.counted.empty() ? std::string() : c.counted.front());
    std::vector<std::string> disks;
    for (const DiskIdentity& disk : identity.disks)
        disks.push_back(disk.name);
    EXPECT_EQ(disks, c.disks);
    EXPECT_EQ(identity.mountOptions, "rw,relatime,compress=zstd:3");
}

// BtrfsOnTwoDevices expects both members although its source names just sdb1, so the list counts
// and not the source. BtrfsNotListed expects nothing even though /dev/sdb1 exists in the tree:
// btrfs does not fall back to its source. For f2fs the source is the answer, and a source that is
// no block device yields none.
INSTANTIATE_TEST_SUITE_P(
    FileSystems, PlatformStorageIdentityNamed,
    testing::Values(
        NamedCase{"BtrfsOnOneDevice", "btrfs", "/dev/sdb1", {"sdb1"}, {"sdb1"}, {"sdb"}},
        NamedCase{"BtrfsOnTwoDevices",
                  "btrfs",
                  "/dev/sdb1",
                  {"sda1", "sdb1"},
                  {"sda1", "sdb1"},
                  {"sda", "sdb"}},
        NamedCase{"BtrfsNotListed", "btrfs", "/dev/sdb1", {}, {}, {}},
        NamedCase{"SourceIsTheDevice", "f2fs", "/dev/sda1", {}, {"sda1"}, {"sda"}},
        NamedCase{"SourceNoDevice", "fuse.sshfs", "host:/export", {}, {}, {}},
        NamedCase{"ZfsDatasetNamesItsPool", "zfs", "tank/data", {}, {}, {}}),
    [](const testing::TestParamInfo<NamedCase>& info) { return std::string(info.param.name); });

using PlatformStorageIdentity = PrivateMountTest;

// A real loop device under a folder of an ext4 mounted from it.
TEST_F(PlatformStorageIdentity, LoopDeviceNamesItsBackingFile) {
    // The size is in MiB, as the check against 32 times 1048576 below confirms.
    const LoopMount disk = MountExt4Loop("disk", 32);
    // An empty mount point without a recorded failure means this machine cannot provide the mount,
    // so the test is skipped. With a failure recorded it goes on to the fatal check instead.
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device";
    ASSERT_FALSE(disk.point.empty());
    const std::string folder = disk.point + "/bench folder";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    // Without a SystemRoots argument this reads the running system, not a fixture tree.
    const StorageIdentity identity = IdentifyStorage(folder);
    EXPECT_EQ(identity.path, folder);
    EXPECT_EQ(identity.fileSystemType, "ext4");
    EXPECT_EQ(identity.mountPoint, fs::canonical(disk.point).string());
    EXPECT_TRUE(identity.mountOptions.starts_with("rw,")) << identity.mountOptions;
    EXPECT_EQ("/dev/" + identity.device, disk.loop);
    // The file system sits on the whole loop device, so there is no partition or other layer
    // between them.
    EXPECT_TRUE(identity.layers.empty());
    EXPECT_FALSE(identity.encrypted());
    ASSERT_EQ(identity.disks.size(), 1u);
    const DiskIdentity& loop = identity.disks[0];
    EXPECT_EQ(loop.name, identity.device);
    EXPECT_STREQ(TransportName(loop.transport), "loop");
    // The kernel states the backing file by its resolved path, so the expected one is resolved
    // too.
    EXPECT_EQ(loop.backingFile, fs::canonical(scratch_.file("disk.img")).string());
    EXPECT_EQ(loop.sizeBytes, 32ull * 1048576);
    EXPECT_EQ(loop.logicalSectorBytes, 512u);
    EXPECT_FALSE(loop.link.has_value());
    // Comparing the optional with false also fails when it is empty, so "not known" does not pass
    // for "cached".
    EXPECT_EQ(loop.loopDirectIo, false) << "losetup's default reaches the file through the cache";
}

// The same file system on a loop device set up either way: the identity says which.
TEST_F(PlatformStorageIdentity, LoopDeviceSaysWhetherItUsesDirectIo) {
    for (const LoopIo io : {LoopIo::Cached, LoopIo::Direct}) {
        const bool direct = io == LoopIo::Direct;
        SCOPED_TRACE(direct ? "direct" : "cached");
        // The two rounds use different names because both mounts live in the same scratch
        // directory.
        const LoopMount disk = MountExt4Loop(direct ? "direct" : "cached", 32, 0, io);
        // GTEST_SKIP leaves the whole test, not just this round. As the cached round comes first,
        // it has been checked by the time a missing direct mode causes a skip.
        if (disk.point.empty() && !HasFailure())
            GTEST_SKIP() << "no loop device " << (direct ? "with" : "without") << " direct I/O";
        ASSERT_FALSE(disk.point.empty());
        const StorageIdentity identity = IdentifyStorage(disk.point);
        ASSERT_EQ(identity.disks.size(), 1u);
        EXPECT_EQ("/dev/" + identity.disks[0].name, disk.loop);
        EXPECT_EQ(identity.disks[0].loopDirectIo, direct);
    }
}

// A folder held in memory has no device, but its mount and its options are named; "sync"
// among them changes what a run measures.
TEST_F(PlatformStorageIdentity, TmpfsHasNoDeviceButItsMount) {
    // The kernel reports MS_SYNCHRONOUS as "sync" and rewrites size=1m as size=1024k, which is why
    // the text sought below differs from the text given here.
    const std::string point = MountTmpfs("memory", MS_SYNCHRONOUS, "size=1m");
    ASSERT_FALSE(point.empty());
    const StorageIdentity identity = IdentifyStorage(point);
    EXPECT_EQ(identity.fileSystemType, "tmpfs");
    EXPECT_EQ(identity.mountPoint, fs::canonical(point).string());
    // Commas at both ends let the first and last options match like the others, and keep ",sync,"
    // from matching inside a longer option such as "dirsync".
    const std::string options = "," + identity.mountOptions + ",";
    EXPECT_NE(options.find(",sync,"), std::string::npos) << identity.mountOptions;
    EXPECT_NE(options.find(",size=1024k,"), std::string::npos) << identity.mountOptions;
    EXPECT_EQ(identity.device, "");
    EXPECT_TRUE(identity.layers.empty());
    EXPECT_TRUE(identity.disks.empty());
}

// A folder that does not exist is no error for the caller: the path comes back as given and the
// fields checked here stay empty.
TEST(PlatformStorageIdentityPlain, MissingFolderGivesOnlyItsPath) {
    ScratchDir scratch;
    const std::string missing = scratch.file("missing");
    const StorageIdentity identity = IdentifyStorage(missing);
    EXPECT_EQ(identity.path, missing);
    EXPECT_EQ(identity.fileSystemType, "");
    EXPECT_EQ(identity.mountPoint, "");
    EXPECT_EQ(identity.mountOptions, "");
    EXPECT_EQ(identity.device, "");
    EXPECT_TRUE(identity.layers.empty());
    EXPECT_TRUE(identity.disks.empty());
}

TEST(PlatformStorageIdentityPlain, TransportNames) {
    // The names are spelled out because ExpectSameDisk() passes both sides through TransportName()
    // and would not notice a wrong word.
    const std::pair<Transport, const char*> names[] = {
        {Transport::Unknown, "unknown"}, {Transport::Nvme, "nvme"}, {Transport::Sata, "sata"},
        {Transport::Usb, "usb"},         {Transport::Mmc, "mmc"},   {Transport::Virtio, "virtio"},
        {Transport::Loop, "loop"},       {Transport::Zram, "zram"}, {Transport::Ram, "ram"}};
    for (const auto& [transport, name] : names)
        EXPECT_STREQ(TransportName(transport), name);
}

// A real btrfs on a loop device: its subvolume's device number is anonymous, yet its device is
// the loop device, and its compress option shows among its mount options.
TEST_F(PlatformStorageIdentity, BtrfsOnALoopDeviceNamesTheLoopDevice) {
    // Larger than the 32 MiB used for ext4, since btrfs by default refuses a device that small.
    const LoopMount disk = MountLoop("btrfs", 160, "btrfs", "compress=zstd");
    if (disk.point.empty() && !HasFailure()) GTEST_SKIP() << "no loop device or no btrfs";
    ASSERT_FALSE(disk.point.empty());
    struct stat status {};
    ASSERT_EQ(stat(disk.point.c_str(), &status), 0);
    // Shows that the device number alone leads nowhere on the real system, so the device found
    // below must have come through what btrfs lists.
    EXPECT_EQ(BlockDeviceName("/sys", MajorMinor(status.st_dev)), "") << "btrfs is anonymous";

    const StorageIdentity identity = IdentifyStorage(disk.point);
    EXPECT_EQ(identity.fileSystemType, "btrfs");
    EXPECT_EQ("/dev/" + identity.device, disk.loop);
    // The single member is both the device and the whole counted list.
    EXPECT_EQ(identity.countedDevices, std::vector<std::string>{identity.device});
    ASSERT_EQ(identity.disks.size(), 1u);
    EXPECT_EQ(identity.disks[0].transport, Transport::Loop);
    const std::string options = "," + identity.mountOptions + ",";
    // No closing comma in the text sought, because the kernel may append the level, as in
    // "compress=zstd:3".
    EXPECT_NE(options.find(",compress=zstd"), std::string::npos) << identity.mountOptions;
}

} // namespace
