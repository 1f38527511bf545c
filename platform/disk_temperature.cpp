/*
 * Finds a disk's sensor file in a sysfs tree and turns its reading into degrees. The disk name
 * selects a directory such as block/sda/device under the root, a helper searches it for the sensor
 * file, and the integer read there is scaled. A missing sensor or unreadable number gives an empty
 * optional, with no reason attached.
 */
#include "platform/disk_temperature.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The sensor's file under a device directory: hwmonN/temp1_input, or hwmon/hwmonN/temp1_input
// as older kernels lay it out; the lowest N first.
std::optional<fs::path> SensorFile(const fs::path& deviceDirectory) {
    // With an error code, opening a missing directory gives an empty range instead of throwing, so
    // the search goes on to the next parent.
    std::error_code error;
    for (const fs::path& parent : {deviceDirectory, deviceDirectory / "hwmon"}) {
        std::optional<fs::path> lowest;
        for (const fs::directory_entry& entry : fs::directory_iterator(parent, error)) {
            const std::string name = entry.path().filename().string();
            // A bare "hwmon" is the container searched as the second parent, not a sensor.
            if (!name.starts_with("hwmon") || name == "hwmon") continue;
            const fs::path input = entry.path() / "temp1_input";
            if (fs::exists(input, error) && (!lowest || input < *lowest)) lowest = input;
        }
        if (lowest) return lowest;
    }
    return std::nullopt;
}

} // namespace

std::optional<double> DiskTemperatureCelsius(const std::string& sysfsRoot,
                                             const std::string& diskName) {
    // A slash would make the name span several path components.
    if (diskName.empty() || diskName.find('/') != std::string::npos) return std::nullopt;
    const std::optional<fs::path> sensor =
        SensorFile(fs::path(sysfsRoot) / "block" / diskName / "device");
    if (!sensor) return std::nullopt;
    std::ifstream input(*sensor);
    long long milliCelsius = 0;
    if (!(input >> milliCelsius)) return std::nullopt;
    // A reading of 41850 becomes 41.85.
    return static_cast<double>(milliCelsius) / 1000.0;
}
