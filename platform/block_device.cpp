// The block device behind a directory, through /sys/dev/block/MAJOR:MINOR, and its counters.
#include "platform/block_device.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr DWORDLONG kSectorBytes = 512;

// The type of the mounted file system whose device number is majorMinor, from the process's
// own mount table ("36 35 98:0 / /mnt rw - ext3 /dev/root rw": the type follows the " - ").
std::string MountedFileSystemType(const std::string& majorMinor) {
    // The calling thread's table: a thread may have a mount namespace of its own.
    std::ifstream mounts("/proc/thread-self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device;
        if (!(fields >> id >> parent >> device) || device != majorMinor) continue;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream rest(line.substr(separator + 3));
        std::string type;
        if (rest >> type) return type;
    }
    return {};
}

std::string LastPathComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

BOOL FindDirectoryStorage(const char* directoryName, DirectoryStorage* storage) {
    struct stat status {};
    if (directoryName == nullptr || storage == nullptr || stat(directoryName, &status) != 0) {
        SetLastError(directoryName == nullptr || storage == nullptr ? EINVAL
                                                                    : static_cast<DWORD>(errno));
        return FALSE;
    }
    const std::string majorMinor =
        std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    storage->fileSystemType = MountedFileSystemType(majorMinor);
    storage->device.reset();
    // File systems on no device (tmpfs, network, FUSE, btrfs subvolumes) get an anonymous
    // number that sysfs does not list.
    const std::string sysfsLink = "/sys/dev/block/" + majorMinor;
    char target[4096];
    const ssize_t length = readlink(sysfsLink.c_str(), target, sizeof target - 1);
    if (length <= 0) return TRUE;
    target[length] = '\0';
    storage->device = BlockDevice{LastPathComponent(target), sysfsLink + "/stat"};
    return TRUE;
}

std::optional<DeviceCounters> ParseDeviceCounters(const std::string& statText) {
    // Fields: reads, reads merged, sectors read, ms reading, writes, writes merged, sectors
    // written, ...
    std::istringstream fields(statText);
    DWORDLONG values[7] = {};
    for (DWORDLONG& value : values)
        if (!(fields >> value)) return std::nullopt;
    return DeviceCounters{values[2] * kSectorBytes, values[6] * kSectorBytes};
}

std::optional<DeviceCounters> ReadDeviceCounters(const BlockDevice& device) {
    std::ifstream file(device.countersPath);
    std::string text;
    if (!file || !std::getline(file, text)) return std::nullopt;
    return ParseDeviceCounters(text);
}
