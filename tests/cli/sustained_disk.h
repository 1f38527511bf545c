#pragma once
// Disks for varnel-cli sustained's tests: ext4 on a loop device in a private mount namespace,
// big enough (sparse) that the 2 GiB reserve leaves a few hundred MB to write, and a blkio group
// that throttles the loop device for this thread and the programs it starts.

#include "platform/private_mount.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace sustained_disk {

constexpr std::uint64_t kMB = 1048576;

inline bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text << std::flush;
    return static_cast<bool>(file);
}

// "7:3" for /dev/loop3.
inline std::string DeviceNumbers(const std::string& devicePath) {
    struct stat device {};
    if (stat(devicePath.c_str(), &device) != 0) return {};
    return std::to_string(major(device.st_rdev)) + ":" + std::to_string(minor(device.st_rdev));
}

// Bytes the device has written since it appeared, from its sysfs stat (512-byte sectors).
inline std::optional<std::uint64_t> WrittenBytes(const std::string& devicePath) {
    const std::string name = devicePath.substr(devicePath.rfind('/') + 1);
    std::ifstream stat("/sys/block/" + name + "/stat");
    std::uint64_t field[7] = {};
    for (std::uint64_t& value : field)
        if (!(stat >> value)) return std::nullopt;
    return field[6] * 512;
}

struct Room {
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
};

// As the program reads it: the bytes free to it and the file system's size.
inline Room RoomOf(const std::string& directory) {
    struct statvfs status {};
    if (statvfs(directory.c_str(), &status) != 0) return {};
    return {status.f_bavail * status.f_frsize, status.f_blocks * status.f_frsize};
}

// "254:0" for the whole disk under a folder's file system (a partition's disk); empty where the
// file system is on no block device.
inline std::string DiskNumbersUnder(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return {};
    std::string device = "/sys/dev/block/" + std::to_string(major(status.st_dev)) + ":" +
                         std::to_string(minor(status.st_dev));
    if (access((device + "/partition").c_str(), F_OK) == 0) device += "/..";
    std::ifstream numbers(device + "/dev");
    std::string text;
    return std::getline(numbers, text) ? text : std::string();
}

// This thread (and the threads and programs it starts from now on) in a blkio group that holds
// the device's writes to a rate, which the test may change while they run.
class WriteThrottle {
public:
    WriteThrottle(const std::string& devicePath, std::uint64_t bytesPerSecond)
        : WriteThrottle(Numbers{DeviceNumbers(devicePath)}, bytesPerSecond) {}
    struct Numbers {
        std::string majorMinor; // "7:3"
    };
    WriteThrottle(const Numbers& device, std::uint64_t bytesPerSecond)
        : numbers_(device.majorMinor),
          group_("/sys/fs/cgroup/blkio/varnel-sustained-" + std::to_string(getpid())) {
        if (numbers_.empty() || mkdir(group_.c_str(), 0755) != 0) return;
        active_ = Limit(bytesPerSecond) &&
                  WriteFile(group_ + "/tasks", std::to_string(syscall(SYS_gettid)));
    }
    ~WriteThrottle() {
        WriteFile("/sys/fs/cgroup/blkio/tasks", std::to_string(syscall(SYS_gettid)));
        rmdir(group_.c_str());
    }
    WriteThrottle(const WriteThrottle&) = delete;
    WriteThrottle& operator=(const WriteThrottle&) = delete;

    bool Active() const { return active_; }
    bool Limit(std::uint64_t bytesPerSecond) {
        return WriteFile(group_ + "/blkio.throttle.write_bps_device",
                         numbers_ + " " + std::to_string(bytesPerSecond));
    }

private:
    std::string numbers_;
    std::string group_;
    bool active_ = false;
};

} // namespace sustained_disk
