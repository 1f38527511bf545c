#pragma once
// How many bytes the test folder's block device moved across a stretch of a run, from the
// kernel's counters: whether a phase's bytes reached the disk or a cache served them. The
// counters are the device's, so other processes' I/O on it during the stretch counts too.

#include "platform/block_device.h"

#include <cstdint>
#include <optional>
#include <string>

class DeviceMeter {
public:
    // Finds the device under the directory; none when it has no block device or cannot be examined.
    explicit DeviceMeter(const char* directory);

    bool HasDevice() const { return storage_.device.has_value(); }
    // The kernel's name for the device (vda, nvme0n1p2, loop3); empty when there is none.
    std::string DeviceName() const { return HasDevice() ? storage_.device->name : std::string(); }
    // The file system's type (tmpfs, ext4...); empty when it is not known.
    const std::string& FileSystemType() const { return storage_.fileSystemType; }

    // Reads the counters as a stretch begins.
    void Start();
    // The bytes read and written since Start; none when there is no device or its counters
    // could not be read at either end.
    std::optional<std::uint64_t> BytesSinceStart() const;
    // The average number of operations the device had queued or in flight since Start (its
    // time-in-queue over the wall time); none without a device or its counter.
    std::optional<double> QueueDepthSinceStart() const;

private:
    DirectoryStorage storage_;
    std::optional<DeviceCounters> start_;
    std::uint64_t startNs_ = 0;
};
