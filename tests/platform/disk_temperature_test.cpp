// A disk's temperature from its hwmon sensor in sysfs, in both layouts the kernel uses, and none
// where the disk states none.
#include "fake_sysfs.h"
#include "scratch_dir.h"

#include "platform/disk_temperature.h"

#include <gtest/gtest.h>

namespace {

// The sensor folder lies directly in the controller's directory, reached through the device link.
// Sensor files hold thousandths of a degree, so 47850 reads as 47.85; temp2_input, at 81 degrees,
// must not be picked.
TEST(DiskTemperature, ReadsTheNvmeControllersSensorInCelsius) {
    ScratchDir dir;
    fake_sysfs::FakeSysfs sysfs(dir.path());
    sysfs.Link("block/nvme0n1/device", "devices/pci0000:00/0000:00:04.0/nvme/nvme0");
    sysfs.File("devices/pci0000:00/0000:00:04.0/nvme/nvme0/hwmon3/temp1_input", "47850");
    sysfs.File("devices/pci0000:00/0000:00:04.0/nvme/nvme0/hwmon3/temp2_input", "81000");
    const std::optional<double> celsius = DiskTemperatureCelsius(sysfs.root(), "nvme0n1");
    ASSERT_TRUE(celsius);
    EXPECT_DOUBLE_EQ(*celsius, 47.85);
}

// Here the numbered folder sits one level deeper, inside a folder named hwmon. The value is
// signed: -5000 is five degrees below zero and not an error.
TEST(DiskTemperature, ReadsASensorUnderTheOlderHwmonFolder) {
    ScratchDir dir;
    fake_sysfs::FakeSysfs sysfs(dir.path());
    sysfs.Link("block/sda/device", "devices/pci0000:00/host0/target0:0:0/0:0:0:0");
    sysfs.File("devices/pci0000:00/host0/target0:0:0/0:0:0:0/hwmon/hwmon1/temp1_input", "-5000");
    EXPECT_EQ(DiskTemperatureCelsius(sysfs.root(), "sda"), -5.0);
}

// Four ways to end without a value: a device directory with no sensor folder, a sensor whose text
// is no number, a disk that isn't in the tree, and a name that would climb out of the block
// folder.
TEST(DiskTemperature, NoneWithoutASensorOrWithAnUnreadableOne) {
    ScratchDir dir;
    fake_sysfs::FakeSysfs sysfs(dir.path());
    sysfs.Link("block/vda/device", "devices/pci0000:00/virtio1");
    sysfs.File("devices/pci0000:00/virtio1/vendor", "0x1af4");
    sysfs.Link("block/nvme1n1/device", "devices/nvme/nvme1");
    sysfs.File("devices/nvme/nvme1/hwmon2/temp1_input", "not a number");
    EXPECT_FALSE(DiskTemperatureCelsius(sysfs.root(), "vda"));
    EXPECT_FALSE(DiskTemperatureCelsius(sysfs.root(), "nvme1n1"));
    EXPECT_FALSE(DiskTemperatureCelsius(sysfs.root(), "missing"));
    // The disk name becomes part of a path, so one with slashes and dots must give no reading.
    EXPECT_FALSE(DiskTemperatureCelsius(sysfs.root(), "../../etc"));
}

} // namespace
