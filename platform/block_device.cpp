// The block device behind a directory, through /sys/dev/block/MAJOR:MINOR, and its counters.
#include "platform/block_device.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORDLONG kSectorBytes = 512;

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// The mount table writes space, tab, newline and backslash as \040, \011, \012 and \134.
std::string Unescaped(const std::string& field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::vector<std::string> SplitOptions(const std::string& list) {
    std::vector<std::string> options;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ','))
        if (!item.empty()) options.push_back(item);
    return options;
}

// Whether the mount point is the path itself or one of the folders above it: "/mnt/a" holds
// "/mnt/a/x" but not "/mnt/ab".
bool MountPointHolds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string LastPathComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string MountEntry::Options() const {
    std::vector<std::string> options = SplitOptions(mountOptions);
    for (const std::string& option : SplitOptions(superOptions))
        if (std::find(options.begin(), options.end(), option) == options.end())
            options.push_back(option);
    // The mount and its file system can differ in being read-only; either makes the folder so.
    if (std::find(options.begin(), options.end(), "ro") != options.end())
        options.erase(std::remove(options.begin(), options.end(), "rw"), options.end());
    std::string text;
    for (const std::string& option : options)
        text += (text.empty() ? "" : ",") + option;
    return text;
}

std::optional<MountEntry> ParseMountInfoLine(const std::string& line) {
    // Optional fields (shared:1, master:2...) come before the " - " that ends the mount's part.
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) return std::nullopt;
    std::istringstream mountPart(line.substr(0, separator));
    std::istringstream superPart(line.substr(separator + 3));
    std::string id, parent, root, point;
    MountEntry entry;
    if (!(mountPart >> id >> parent >> entry.majorMinor >> root >> point >> entry.mountOptions) ||
        !(superPart >> entry.fileSystemType >> entry.source))
        return std::nullopt;
    superPart >> entry.superOptions; // may be missing
    entry.mountPoint = Unescaped(point);
    entry.source = Unescaped(entry.source);
    entry.superOptions = Unescaped(entry.superOptions);
    entry.mountOptions = Unescaped(entry.mountOptions);
    return entry;
}

std::optional<MountEntry> FindMount(std::istream& mountInfo, const std::string& majorMinor,
                                    const std::string& realPath) {
    std::optional<MountEntry> best;
    std::string line;
    while (std::getline(mountInfo, line)) {
        std::optional<MountEntry> entry = ParseMountInfoLine(line);
        if (!entry || (!majorMinor.empty() && entry->majorMinor != majorMinor) ||
            !MountPointHolds(entry->mountPoint, realPath))
            continue;
        // ">=": of mounts stacked on one point, the later hides the earlier.
        if (!best || entry->mountPoint.size() >= best->mountPoint.size()) best = std::move(entry);
    }
    return best;
}

std::string MajorMinor(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

std::string BlockDeviceName(const std::string& sysfsRoot, const std::string& majorMinor) {
    // File systems on no device (tmpfs, network, FUSE, btrfs subvolumes) get an anonymous
    // number that sysfs does not list.
    const std::string link = sysfsRoot + "/dev/block/" + majorMinor;
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return {};
    target[length] = '\0';
    return LastPathComponent(target);
}

BOOL FindDirectoryStorage(const char* directoryName, DirectoryStorage* storage) {
    struct stat status {};
    if (directoryName == nullptr || storage == nullptr || stat(directoryName, &status) != 0) {
        SetLastError(directoryName == nullptr || storage == nullptr ? EINVAL
                                                                    : static_cast<DWORD>(errno));
        return FALSE;
    }
    const std::string majorMinor = MajorMinor(status.st_dev);
    std::unique_ptr<char, void (*)(void*)> realPath(realpath(directoryName, nullptr), std::free);
    // The calling thread's table: a thread may have a mount namespace of its own.
    std::ifstream mountInfo("/proc/thread-self/mountinfo");
    const std::optional<MountEntry> mount =
        FindMount(mountInfo, majorMinor, realPath ? realPath.get() : directoryName);
    storage->fileSystemType = mount ? mount->fileSystemType : std::string();
    storage->device.reset();
    const std::string name = BlockDeviceName("/sys", majorMinor);
    if (!name.empty())
        storage->device = BlockDevice{name, "/sys/dev/block/" + majorMinor + "/stat"};
    return TRUE;
}

std::optional<DeviceCounters> ParseDeviceCounters(const std::string& statText) {
    // Fields: reads, reads merged, sectors read, ms reading, writes, writes merged, sectors
    // written, ...
    std::istringstream fields(statText);
    // written, ms writing, in flight, ms busy, ms queued (weighted)...
    DWORDLONG values[11] = {};
    for (int i = 0; i < 7; ++i)
        if (!(fields >> values[i])) return std::nullopt;
    DeviceCounters counters{values[2] * kSectorBytes, values[6] * kSectorBytes, std::nullopt};
    bool complete = true;
    for (int i = 7; i < 11 && complete; ++i)
        complete = static_cast<bool>(fields >> values[i]);
    if (complete) counters.timeInQueueMs = values[10];
    return counters;
}

std::optional<DeviceCounters> ReadDeviceCounters(const BlockDevice& device) {
    std::ifstream file(device.countersPath);
    std::string text;
    if (!file || !std::getline(file, text)) return std::nullopt;
    return ParseDeviceCounters(text);
}
