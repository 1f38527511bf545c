// A folder's storage from the mount table and sysfs: the mount, the counted block device, the
// layers beneath it through partitions and slaves/, and what each whole disk states of itself.
#include "platform/storage_identity.h"

#include "platform/block_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Block layers rarely stack more than four deep; the bound only stops a looping tree.
constexpr int kMaxLayerDepth = 16;
constexpr std::uint64_t kSysfsSectorBytes = 512;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The first line of a sysfs attribute, without the padding scsi gives vendor and model.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    return Trimmed(line);
}

// A whole number or decimal as sysfs writes it ("480", "1.5", "8.0"); nullopt for anything else
// ("<unknown>", "Unknown", "53.3-480").
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || value <= 0) return std::nullopt;
    return value;
}

// The number that a stated rate starts with, when the unit follows it: "6.0" of "6.0 Gbps".
std::optional<double> NumberBefore(const std::string& stated, const std::string& unit) {
    const std::size_t at = stated.find(unit);
    if (at == std::string::npos) return std::nullopt;
    return ParseNumber(stated.substr(0, at));
}

std::optional<std::uint64_t> ReadUnsigned(const fs::path& file) {
    const std::string text = ReadAttribute(file);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string FormatDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A line code that sends `payload` bits in every `line` bits: 8b/10b, 128b/130b...
struct LineCode {
    std::uint64_t payload;
    std::uint64_t line;
};
constexpr LineCode kNoBlockCode{1, 1}, k8b10b{8, 10}, k128b130b{128, 130}, k128b132b{128, 132};

// In whole numbers, so that a stated 6.0 Gbit/s gives exactly 4.8e9 and not one bit less.
std::uint64_t PayloadBits(double lineBitsPerSecond, LineCode code) {
    return static_cast<std::uint64_t>(std::llround(lineBitsPerSecond)) * code.payload / code.line;
}

// The sysfs tree of one run: its root and the block devices' directories in it.
class SysfsTree {
public:
    explicit SysfsTree(const std::string& root) {
        std::error_code error;
        root_ = fs::canonical(root, error);
        if (error) root_.clear();
    }

    // The device's own directory under devices/, through the class/block link.
    std::optional<fs::path> DeviceDirectory(const std::string& name) const {
        if (root_.empty() || name.empty() || name.find('/') != std::string::npos)
            return std::nullopt;
        std::error_code error;
        fs::path directory = fs::canonical(root_ / "class" / "block" / name, error);
        if (error || !IsDirectory(directory)) return std::nullopt;
        return directory;
    }

    // The path below the root, so that a test's fixture folder name cannot match "/usb".
    std::string Relative(const fs::path& directory) const {
        return "/" + directory.lexically_relative(root_).generic_string();
    }

    // The directory itself and those above it, nearest first, up to (not including) the root.
    std::vector<fs::path> Ancestors(const fs::path& directory) const {
        std::vector<fs::path> chain;
        for (fs::path at = directory;
             at != root_ && at.has_relative_path() && StartsWith(at.string(), root_.string());
             at = at.parent_path())
            chain.push_back(at);
        return chain;
    }

    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

Transport TransportOf(const std::string& name, const std::string& devicePath) {
    const auto has = [&](const char* part) { return devicePath.find(part) != std::string::npos; };
    if (StartsWith(name, "loop")) return Transport::Loop;
    if (StartsWith(name, "zram")) return Transport::Zram;
    if (StartsWith(name, "ram")) return Transport::Ram;
    if (StartsWith(name, "nvme") || has("/nvme/")) return Transport::Nvme;
    // Before ATA and scsi: a USB bridge shows its disk as a scsi disk under the USB device.
    if (has("/usb")) return Transport::Usb;
    if (has("/ata")) return Transport::Sata;
    if (has("/mmc_host/")) return Transport::Mmc;
    if (has("/virtio")) return Transport::Virtio;
    if (has("/host") && has("/target")) return Transport::Sata;
    return Transport::Unknown;
}

// A USB device states its speed in Mbit/s: 1.5, 12, 480, 5000, 10000, 20000. Up to 480 the
// line carries no block code; 5 Gbit/s uses 8b/10b, the faster ones 128b/132b.
std::optional<LinkRate> UsbLink(const SysfsTree& tree, const fs::path& deviceDirectory) {
    for (const fs::path& at : tree.Ancestors(deviceDirectory)) {
        if (!IsFile(at / "speed")) continue;
        const std::optional<double> mbit = ParseNumber(ReadAttribute(at / "speed"));
        if (!mbit) return std::nullopt;
        const LineCode code = *mbit <= 480 ? kNoBlockCode : *mbit <= 5000 ? k8b10b : k128b132b;
        const std::string text = *mbit < 1000 ? FormatDecimal(*mbit) + " Mbit/s"
                                              : FormatDecimal(*mbit / 1000) + " Gbit/s";
        return LinkRate{text, PayloadBits(*mbit * 1e6, code)};
    }
    return std::nullopt;
}

// The port's link states its rate as "1.5 Gbps", "3.0 Gbps" or "6.0 Gbps" ("<unknown>" while
// down); every SATA generation uses 8b/10b. Port ataN's own link is linkN.
std::optional<LinkRate> SataLink(const SysfsTree& tree, const fs::path& deviceDirectory) {
    for (const fs::path& at : tree.Ancestors(deviceDirectory)) {
        const std::string port = at.filename().string();
        if (!StartsWith(port, "ata") || port.size() == 3 ||
            port.find_first_not_of("0123456789", 3) != std::string::npos)
            continue;
        const std::string stated = ReadAttribute(tree.Root() / "class" / "ata_link" /
                                                 ("link" + port.substr(3)) / "sata_spd");
        const std::optional<double> gbit = NumberBefore(stated, " Gbps");
        if (!gbit) return std::nullopt;
        return LinkRate{stated.substr(0, stated.find(' ')) + " Gbit/s",
                        PayloadBits(*gbit * 1e9, k8b10b)};
    }
    return std::nullopt;
}

// The PCI function above the device states its link's current speed ("8.0 GT/s PCIe", older
// kernels "8 GT/s") and width ("4"). 2.5 and 5 GT/s use 8b/10b, the faster ones 128b/130b.
std::optional<LinkRate> PcieLink(const SysfsTree& tree, const fs::path& deviceDirectory) {
    for (const fs::path& at : tree.Ancestors(deviceDirectory)) {
        if (!IsFile(at / "current_link_speed")) continue;
        const std::string stated = ReadAttribute(at / "current_link_speed");
        const std::optional<double> gigaTransfers = NumberBefore(stated, " GT/s");
        const std::optional<std::uint64_t> width = ReadUnsigned(at / "current_link_width");
        if (!gigaTransfers || !width || *width == 0) return std::nullopt;
        const LineCode code = *gigaTransfers <= 5.0 ? k8b10b : k128b130b;
        return LinkRate{stated.substr(0, stated.find(' ')) + " GT/s x" + std::to_string(*width),
                        PayloadBits(*gigaTransfers * 1e9 * static_cast<double>(*width), code)};
    }
    return std::nullopt;
}

// What a whole disk states of itself. Its serial number, WWID and the like are never opened.
DiskIdentity DescribeDisk(const SysfsTree& tree, const std::string& name,
                          const fs::path& directory) {
    DiskIdentity disk;
    disk.name = name;
    disk.transport = TransportOf(name, tree.Relative(directory));
    std::error_code error;
    const fs::path device = fs::canonical(directory / "device", error);
    if (!error) {
        // A virtio disk's device is the virtio function, whose "vendor" is the transport's
        // vendor number, not the disk's maker.
        if (!StartsWith(device.filename().string(), "virtio"))
            disk.vendor = ReadAttribute(device / "vendor");
        disk.model = ReadAttribute(device / "model");
        // An MMC or SD card calls its product name "name".
        if (disk.model.empty() && disk.transport == Transport::Mmc)
            disk.model = ReadAttribute(device / "name");
    }
    disk.sizeBytes = ReadUnsigned(directory / "size").value_or(0) * kSysfsSectorBytes;
    if (const std::optional<std::uint64_t> rotational =
            ReadUnsigned(directory / "queue" / "rotational"))
        disk.rotational = *rotational != 0;
    disk.logicalSectorBytes = static_cast<std::uint32_t>(
        ReadUnsigned(directory / "queue" / "logical_block_size").value_or(0));
    disk.physicalSectorBytes = static_cast<std::uint32_t>(
        ReadUnsigned(directory / "queue" / "physical_block_size").value_or(0));
    switch (disk.transport) {
    case Transport::Usb:
        disk.link = UsbLink(tree, directory);
        break;
    case Transport::Sata:
        disk.link = SataLink(tree, directory);
        break;
    case Transport::Nvme:
        disk.link = PcieLink(tree, directory);
        break;
    case Transport::Loop:
        disk.backingFile = ReadAttribute(directory / "loop" / "backing_file");
        if (const std::optional<std::uint64_t> dio = ReadUnsigned(directory / "loop" / "dio"))
            disk.loopDirectIo = *dio != 0;
        break;
    default:
        break;
    }
    return disk;
}

std::vector<std::string> Slaves(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory / "slaves", error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Depth first from the device down: each layer, then what lies beneath it.
void Descend(const SysfsTree& tree, const std::string& name, int depth, std::set<std::string>& seen,
             StorageIdentity& identity) {
    if (depth > kMaxLayerDepth || !seen.insert(name).second) return;
    const std::optional<fs::path> directory = tree.DeviceDirectory(name);
    if (!directory) return;
    if (IsFile(*directory / "partition")) {
        identity.layers.push_back({name, "partition", ""});
        Descend(tree, directory->parent_path().filename().string(), depth + 1, seen, identity);
        return;
    }
    if (IsDirectory(*directory / "dm")) {
        const std::string uuid = ReadAttribute(*directory / "dm" / "uuid");
        const char* kind = StartsWith(uuid, "CRYPT-") ? "dm-crypt"
                           : StartsWith(uuid, "LVM-") ? "lvm"
                                                      : "dm";
        identity.layers.push_back({name, kind, ReadAttribute(*directory / "dm" / "name")});
    } else if (IsDirectory(*directory / "md")) {
        identity.layers.push_back({name, "md", ReadAttribute(*directory / "md" / "level")});
    } else {
        identity.disks.push_back(DescribeDisk(tree, name, *directory));
        return;
    }
    for (const std::string& slave : Slaves(*directory))
        Descend(tree, slave, depth + 1, seen, identity);
}

} // namespace

const char* TransportName(Transport transport) {
    switch (transport) {
    case Transport::Nvme:
        return "nvme";
    case Transport::Sata:
        return "sata";
    case Transport::Usb:
        return "usb";
    case Transport::Mmc:
        return "mmc";
    case Transport::Virtio:
        return "virtio";
    case Transport::Loop:
        return "loop";
    case Transport::Zram:
        return "zram";
    case Transport::Ram:
        return "ram";
    case Transport::Unknown:
        break;
    }
    return "unknown";
}

bool StorageIdentity::encrypted() const {
    return std::any_of(layers.begin(), layers.end(),
                       [](const LayerIdentity& layer) { return layer.kind == "dm-crypt"; });
}

void IdentifyDevice(const std::string& deviceName, const SystemRoots& roots,
                    StorageIdentity& identity) {
    identity.layers.clear();
    identity.disks.clear();
    const SysfsTree tree(roots.sysfs);
    std::set<std::string> seen;
    Descend(tree, deviceName, 0, seen, identity);
}

namespace {

constexpr int kMostStackedMounts = 4;

// The option's value in a comma-separated list: "upperdir" of "rw,lowerdir=/a,upperdir=/b".
std::string OptionValue(const std::string& options, const std::string& name) {
    std::size_t at = 0;
    while (at <= options.size()) {
        const std::size_t end = std::min(options.find(',', at), options.size());
        const std::string option = options.substr(at, end - at);
        if (StartsWith(option, name + "=")) return option.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// The kernel's name of the device a mount source names: "/dev/mapper/vg-root" is dm-0 where the
// node resolves; "/dev/loop3" is loop3.
std::string SourceDeviceName(const std::string& source) {
    if (!StartsWith(source, "/dev/")) return {};
    std::error_code error;
    const fs::path resolved = fs::canonical(source, error);
    return (error ? fs::path(source) : resolved).filename().string();
}

std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A btrfs lists its devices under fs/btrfs/<uuid>/devices/; the one whose list holds the mount's
// source is this mount's, and all its devices count.
std::vector<std::string> BtrfsDevices(const std::string& sourceName, const fs::path& sysfs) {
    if (sourceName.empty()) return {};
    for (const std::string& uuid : Entries(sysfs / "fs" / "btrfs")) {
        const std::vector<std::string> devices = Entries(sysfs / "fs" / "btrfs" / uuid / "devices");
        if (std::find(devices.begin(), devices.end(), sourceName) != devices.end()) return devices;
    }
    return {};
}

std::vector<std::string> DevicesOf(const std::string& path, const SystemRoots& roots, int depth);

std::vector<std::string> NamedDevicesAt(const MountEntry& mount, const SystemRoots& roots,
                                        int depth) {
    const std::string sourceName = SourceDeviceName(mount.source);
    if (mount.fileSystemType == "btrfs") return BtrfsDevices(sourceName, roots.sysfs);
    if (mount.fileSystemType == "overlay") {
        // The writes land in the upper directory, on a file system of its own.
        const std::string upper = OptionValue(mount.superOptions, "upperdir");
        return upper.empty() || depth >= kMostStackedMounts ? std::vector<std::string>()
                                                            : DevicesOf(upper, roots, depth + 1);
    }
    // ZFS names its pool ("tank/home"), whose devices sysfs does not list; others name their
    // block device.
    if (sourceName.empty() || !SysfsTree(roots.sysfs).DeviceDirectory(sourceName)) return {};
    return {sourceName};
}

std::optional<MountEntry> MountOf(const std::string& path, const SystemRoots& roots,
                                  std::string* majorMinor) {
    struct stat status {};
    if (path.empty() || stat(path.c_str(), &status) != 0) return std::nullopt;
    std::unique_ptr<char, void (*)(void*)> realPath(realpath(path.c_str(), nullptr), std::free);
    if (!realPath) return std::nullopt;
    *majorMinor = MajorMinor(status.st_dev);
    std::ifstream mountInfo(roots.mountInfo);
    std::optional<MountEntry> mount = FindMount(mountInfo, *majorMinor, realPath.get());
    if (!mount) {
        // A btrfs subvolume's files carry a device number of their own, not the one the table
        // gives its mount: the mount whose point holds the path is the one.
        std::ifstream again(roots.mountInfo);
        mount = FindMount(again, "", realPath.get());
        if (mount && mount->fileSystemType != "btrfs") mount.reset();
    }
    // A mount the table does not list still has its device number.
    if (!mount) mount = MountEntry{};
    return mount;
}

std::vector<std::string> DevicesOf(const std::string& path, const SystemRoots& roots, int depth) {
    std::string majorMinor;
    const std::optional<MountEntry> mount = MountOf(path, roots, &majorMinor);
    if (!mount) return {};
    const std::string name = BlockDeviceName(roots.sysfs, majorMinor);
    if (!name.empty()) return {name};
    return NamedDevicesAt(*mount, roots, depth);
}

} // namespace

std::vector<std::string> NamedDevices(const MountEntry& mount, const SystemRoots& roots) {
    return NamedDevicesAt(mount, roots, 0);
}

StorageIdentity IdentifyStorage(const std::string& directory, const SystemRoots& roots) {
    StorageIdentity identity;
    identity.path = directory;
    std::string majorMinor;
    const std::optional<MountEntry> mount = MountOf(directory, roots, &majorMinor);
    if (!mount) return identity;
    identity.fileSystemType = mount->fileSystemType;
    identity.mountPoint = mount->mountPoint;
    identity.mountOptions = mount->Options();
    const std::string name = BlockDeviceName(roots.sysfs, majorMinor);
    identity.countedDevices =
        name.empty() ? NamedDevices(*mount, roots) : std::vector<std::string>{name};
    if (identity.countedDevices.empty()) return identity;
    identity.device = identity.countedDevices.front();
    // The layers and disks beneath each counted device, each disk once.
    for (const std::string& device : identity.countedDevices) {
        StorageIdentity beneath;
        IdentifyDevice(device, roots, beneath);
        for (LayerIdentity& layer : beneath.layers)
            identity.layers.push_back(std::move(layer));
        for (DiskIdentity& disk : beneath.disks) {
            const bool known =
                std::any_of(identity.disks.begin(), identity.disks.end(),
                            [&](const DiskIdentity& other) { return other.name == disk.name; });
            if (!known) identity.disks.push_back(std::move(disk));
        }
    }
    return identity;
}
