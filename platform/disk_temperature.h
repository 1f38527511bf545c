#pragma once
// A disk's temperature where the disk states one: the hwmon sensor the kernel registers for an
// NVMe controller (and for a SATA disk with the drivetemp module), read from sysfs.

#include <optional>
#include <string>

// The first sensor's reading of the whole disk named as the kernel names it (nvme0n1, sda), in
// degrees Celsius; none when the disk has no sensor or it cannot be read. sysfsRoot is "/sys"
// or a test's own tree.
std::optional<double> DiskTemperatureCelsius(const std::string& sysfsRoot,
                                             const std::string& diskName);
