#pragma once
// How many bytes the test folder's block devices read and wrote across a stretch of a run, from
// the kernel's counters: whether a phase's bytes reached the disk or a cache served them. The
// counters are the devices', so other processes' I/O on them during the stretch counts too.

#include "engine/phase_outcome.h"
#include "platform/block_device.h"
#include "platform/storage_identity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DeviceMeter {
public:
    // The counters of the devices the run's one look at the storage found (the counted device,
    // and a multi-device btrfs's others), under the same sysfs root.
    DeviceMeter(const StorageIdentity& storage, const SystemRoots& roots);
    // Looks the storage under the directory up itself; none when it has no block device.
    explicit DeviceMeter(const char* directory);

    bool HasDevice() const { return !devices_.empty(); }
    // The kernel's name for the device (vda, nvme0n1p2, loop3); empty when there is none.
    std::string DeviceName() const { return HasDevice() ? devices_.front().name : std::string(); }
    // The file system's type (tmpfs, ext4...); empty when it is not known.
    const std::string& FileSystemType() const { return fileSystemType_; }

    // Reads the counters as a stretch begins.
    void Start();
    // The bytes read and the bytes written since Start, summed over the devices; none when
    // there is no device or the counters could not be read at either end.
    std::optional<DeviceCounters> MovedSinceStart() const;
    // Read and written together.
    std::optional<std::uint64_t> BytesSinceStart() const;
    // Sets the outcome's device bytes, read and written apart and together, to those since
    // Start; leaves them none when they are not known.
    void CountMovedInto(PhaseOutcome& outcome) const;
    // The average number of operations the device had queued or in flight since Start (its
    // time-in-queue over the wall time); none without a device or its counter.
    std::optional<double> QueueDepthSinceStart() const;

private:
    std::optional<DeviceCounters> ReadAll() const;

    std::vector<BlockDevice> devices_;
    std::string fileSystemType_;
    std::optional<DeviceCounters> start_;
    std::uint64_t startNs_ = 0;
};
