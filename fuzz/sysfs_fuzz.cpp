// libFuzzer target: any bytes as the attributes sysfs states of a disk and its links. The input's
// lines become the files of a small fixture tree (a USB, a SATA and an NVMe disk, and a stat
// file), which the storage reader then reads as it reads /sys.
#include "platform/block_device.h"
#include "platform/storage_identity.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kAttributes[] = {
    "devices/usb1/1-1/speed",
    "devices/usb1/1-1/host0/target0/0:0:0:0/block/sdb/size",
    "devices/usb1/1-1/host0/target0/0:0:0:0/block/sdb/queue/logical_block_size",
    "devices/ata1/host1/target1/1:0:0:0/block/sda/queue/rotational",
    "devices/ata1/host1/target1/1:0:0:0/model",
    "class/ata_link/link1/sata_spd",
    "devices/pci0/0000:01:00.0/current_link_speed",
    "devices/pci0/0000:01:00.0/current_link_width",
    "devices/pci0/0000:01:00.0/nvme/nvme0/nvme0n1/queue/physical_block_size",
    "devices/usb1/1-1/host0/target0/0:0:0:0/block/sdb/stat",
};

const char* const kDisks[][2] = {
    {"sdb", "devices/usb1/1-1/host0/target0/0:0:0:0/block/sdb"},
    {"sda", "devices/ata1/host1/target1/1:0:0:0/block/sda"},
    {"nvme0n1", "devices/pci0/0000:01:00.0/nvme/nvme0/nvme0n1"},
};

// The tree is made once per process; each input rewrites its attribute files.
const fs::path& Tree() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "varnel-sysfs-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        const fs::path tree = pattern;
        for (const auto& [name, path] : kDisks) {
            fs::create_directories(tree / path / "queue");
            fs::create_directories(tree / "class" / "block");
            fs::create_directory_symlink(tree / path, tree / "class" / "block" / name);
        }
        fs::create_directory_symlink(tree / "devices/ata1/host1/target1/1:0:0:0",
                                     tree / kDisks[1][1] / "device");
        fs::create_directories(tree / "class/ata_link/link1");
        std::atexit([] { fs::remove_all(Tree()); });
        return tree;
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& tree = Tree();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (const char* attribute : kAttributes) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::ofstream(tree / attribute, std::ios::trunc) << text.substr(at, end - at) << "\n";
        at = std::min(end + 1, text.size());
    }
    ParseDeviceCounters(text);
    ReadDeviceCounters({"sdb", (tree / kAttributes[9]).string()});
    for (const auto& [name, path] : kDisks) {
        StorageIdentity identity;
        IdentifyDevice(name, SystemRoots{tree.string(), "/nonexistent"}, identity);
    }
    return 0;
}
