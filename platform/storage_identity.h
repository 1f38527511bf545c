#pragma once
// Which storage a folder lives on, as the system states it: the mount that holds the folder, the
// block device whose counters a run reads, the layers beneath it (partitions, device-mapper, md)
// and the whole disks at the bottom, each with what sysfs says of it. Serial numbers are never
// read. The sysfs and mount-table roots can be a test's own fixture trees.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct MountEntry;

enum class Transport { Unknown, Nvme, Sata, Usb, Mmc, Virtio, Loop, Zram, Ram };

// "nvme", "sata", "usb", "mmc", "virtio", "loop", "zram", "ram", "unknown". "sata" stands for
// SATA and SCSI alike: the kernel shows both as scsi disks.
const char* TransportName(Transport transport);

// The link between the disk and the machine, where the system states it: a USB device's speed,
// a SATA port's link speed, an NVMe disk's PCIe link.
struct LinkRate {
    std::string text; // the stated rate in a person's units: "480 Mbit/s", "5 Gbit/s",
                      // "6.0 Gbit/s", "8.0 GT/s x4"
    // The most payload bits per second the link can carry: its line rate (times its lanes) less
    // the line code's share, before any protocol's packets or commands. 8b/10b for SATA, USB
    // 5 Gbit/s and PCIe 2.5 and 5 GT/s (6.0 Gbit/s carries 4.8e9), 128b/132b for faster USB,
    // 128b/130b for faster PCIe (8.0 GT/s x4 carries 31.5e9); USB up to 480 Mbit/s has no block
    // code and carries its rate. No rate a disk behind the link delivers can exceed it.
    std::uint64_t bitsPerSecond = 0;
};

struct DiskIdentity {
    std::string name; // the kernel's name: sda, nvme0n1, vda, loop3, zram0
    std::string vendor;
    std::string model;
    std::uint64_t sizeBytes = 0;
    std::optional<bool> rotational;
    std::uint32_t logicalSectorBytes = 0;
    std::uint32_t physicalSectorBytes = 0;
    Transport transport = Transport::Unknown;
    std::optional<LinkRate> link;
    std::string backingFile; // a loop device's file
    // A loop device's: whether it reaches its backing file with direct I/O (loop/dio), or
    // through the page cache, which then serves its reads and takes its writes. None for other
    // disks, where sysfs does not say, and in a record read back (the record does not keep it).
    std::optional<bool> loopDirectIo;
};

// A layer between the counted device and the disks: "partition", "dm-crypt", "lvm", "dm", "md".
struct LayerIdentity {
    std::string name; // sda2, dm-0, md0
    std::string kind;
    std::string
        label; // a device-mapper name (vg-root, luks-...), an md level (raid1); may be empty
};

struct StorageIdentity {
    std::string path;           // the folder as given
    std::string fileSystemType; // ext4, btrfs, tmpfs...; empty when not listed
    std::string mountPoint;
    std::string mountOptions; // the mount's and the superblock's options, comma-separated, each
                              // once; ro when either is read-only
    std::string device;       // the block device whose counters a run reads; empty: none
    // Every block device the file system names as its own, whose counters a run adds up: the
    // device above, then a multi-device btrfs's others. Not kept in the record.
    std::vector<std::string> countedDevices;
    std::vector<LayerIdentity> layers; // from the counted device down, the device itself first
                                       // when it is a layer (a partition, dm, md)
    std::vector<DiskIdentity> disks;   // the whole disks beneath, each once, in the layers'
                                       // order; one for a plain partition

    bool encrypted() const; // a dm-crypt layer is among the layers
};

struct SystemRoots {
    std::string sysfs = "/sys";
    std::string mountInfo = "/proc/thread-self/mountinfo";
};

// The folder's storage; a folder that cannot be examined gives an identity with only its path.
// A file system on an anonymous device number (btrfs, overlayfs, ZFS) is followed to the disk
// through what it names: btrfs's devices under /sys/fs/btrfs/<uuid>/devices/, overlayfs's upper
// directory, and for the rest the mount table's source where it is a block device.
StorageIdentity IdentifyStorage(const std::string& directory, const SystemRoots& roots = {});

// The block devices the mount names, by the kernel's names, when its device number is anonymous;
// empty when it names none sysfs lists.
std::vector<std::string> NamedDevices(const MountEntry& mount, const SystemRoots& roots);

// The layers and disks beneath a block device named as the kernel names it (sda1, dm-0), from
// the sysfs root; what IdentifyStorage uses once it has found the device. Replaces the
// identity's layers and disks and leaves its other fields alone.
void IdentifyDevice(const std::string& deviceName, const SystemRoots& roots,
                    StorageIdentity& identity);
