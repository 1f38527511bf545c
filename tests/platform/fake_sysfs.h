#pragma once
// Small fake sysfs trees, laid out as the kernel lays them out, under a root of a test's own: the
// machines that run the tests have no device-mapper, md, USB, SATA or NVMe disks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fake_sysfs {

namespace fs = std::filesystem;

// Every fixture disk carries these, in the places the kernel keeps them; none may be opened.
constexpr const char* kSerial = "SERIAL-4711";
constexpr std::array kSerialFiles{"serial", "wwid", "device/serial", "device/wwid",
                                  "device/vpd_pg80"};

// A sysfs tree of files and relative symbolic links under a root of the test's own.
class FakeSysfs {
public:
    explicit FakeSysfs(const std::string& root) : root_(root) {}

    std::string root() const { return root_.string(); }

    void File(const std::string& path, const std::string& text) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << text << '\n';
    }

    // A link at `path` to `target`, both below the root, written relative as sysfs writes them.
    void Link(const std::string& path, const std::string& target) {
        const fs::path at = root_ / path;
        fs::create_directories(at.parent_path());
        fs::create_directories(root_ / target);
        fs::create_directory_symlink((root_ / target).lexically_relative(at.parent_path()), at);
    }

    // A block device's directory (below devices/), listed in class/block under its name.
    void Block(const std::string& path) {
        Link("class/block/" + fs::path(path).filename().string(), path);
    }

    // A whole disk: its sysfs directory, its numbers and, when it has one, its device directory
    // with vendor and model; serial numbers beside them.
    void Disk(const std::string& path, const std::string& devicePath, std::uint64_t sectors,
              int rotational, int logicalBytes, int physicalBytes) {
        Block(path);
        File(path + "/size", std::to_string(sectors));
        File(path + "/queue/rotational", std::to_string(rotational));
        File(path + "/queue/logical_block_size", std::to_string(logicalBytes));
        File(path + "/queue/physical_block_size", std::to_string(physicalBytes));
        if (!devicePath.empty()) Link(path + "/device", devicePath);
        for (const char* name : kSerialFiles) {
            if (devicePath.empty() && std::string(name).starts_with("device/")) continue;
            File(path + "/" + name, kSerial);
            serialFiles_.push_back(root_ / path / name);
        }
    }

    void Partition(const std::string& diskPath, const std::string& name, std::uint64_t sectors) {
        const std::string path = diskPath + "/" + name;
        Block(path);
        File(path + "/partition", "1");
        File(path + "/size", std::to_string(sectors));
    }

    // A device-mapper or md device over the named lower devices.
    void Stacked(const std::string& path, const std::vector<std::string>& slavePaths) {
        Block(path);
        fs::create_directories(root_ / path / "slaves");
        for (const std::string& slave : slavePaths)
            Link(path + "/slaves/" + fs::path(slave).filename().string(), slave);
    }

    // SATA port ataN under a controller, with its link's stated speed.
    void AtaPort(const std::string& controller, int port, const std::string& speed) {
        const std::string link = "link" + std::to_string(port);
        const std::string linkPath =
            controller + "/ata" + std::to_string(port) + "/" + link + "/ata_link/" + link;
        File(linkPath + "/sata_spd", speed);
        Link("class/ata_link/" + link, linkPath);
    }

    const std::vector<fs::path>& serialFiles() const { return serialFiles_; }

private:
    fs::path root_;
    std::vector<fs::path> serialFiles_;
};

// A USB disk behind the given chain of USB devices (each with its stated speed), one partition.
inline void UsbDisk(FakeSysfs& sys, const std::vector<std::pair<std::string, std::string>>& chain) {
    std::string at = "devices/pci0000:00/0000:00:14.0";
    for (const auto& [device, speed] : chain) {
        at += "/" + device;
        sys.File(at + "/speed", speed);
    }
    const std::string scsi = at + "/" + chain.back().first + ":1.0/host6/target6:0:0/6:0:0:0";
    sys.File(scsi + "/vendor", "SanDisk ");
    sys.File(scsi + "/model", "Cruzer Blade    ");
    sys.Disk(scsi + "/block/sdb", scsi, 60062500, 1, 512, 512);
    sys.Partition(scsi + "/block/sdb", "sdb1", 60060000);
}

} // namespace fake_sysfs
