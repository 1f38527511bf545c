/*
 * Measures block-device traffic over a stretch by subtracting two snapshots of the kernel's
 * counters. Start stores the first snapshot and the clock; the queries after it take a fresh
 * second snapshot on each call, so they can be repeated as the stretch goes on. ReadAll is all or
 * nothing: one unreadable device makes the whole reading none, and MovedSinceStart hands that none
 * on to the byte figures built on it.
 */
#include "engine/device_meter.h"

#include "platform/monotonic_clock.h"

DeviceMeter::DeviceMeter(const StorageIdentity& storage, const SystemRoots& roots)
    : fileSystemType_(storage.fileSystemType) {
    for (const std::string& name : storage.countedDevices)
        devices_.push_back({name, roots.sysfs + "/class/block/" + name + "/stat"});
}

DeviceMeter::DeviceMeter(const char* directory)
    : DeviceMeter(IdentifyStorage(directory ? directory : ""), SystemRoots{}) {}

std::optional<DeviceCounters> DeviceMeter::ReadAll() const {
    if (!HasDevice()) return std::nullopt;
    DeviceCounters sum;
    // Set to 0 so the loop has a value to add to. The first device without this counter resets it,
    // and it then stays none while the byte sums go on.
    sum.timeInQueueMs = 0;
    for (const BlockDevice& device : devices_) {
        const std::optional<DeviceCounters> counters = ReadDeviceCounters(device);
        if (!counters) return std::nullopt;
        sum.readBytes += counters->readBytes;
        sum.writtenBytes += counters->writtenBytes;
        if (sum.timeInQueueMs && counters->timeInQueueMs)
            *sum.timeInQueueMs += *counters->timeInQueueMs;
        else
            sum.timeInQueueMs.reset();
    }
    return sum;
}

void DeviceMeter::Start() {
    start_ = ReadAll();
    // Read after the counters, as in QueueDepthSinceStart, so the wall time spans one counter
    // read, not two.
    startNs_ = MonotonicNs();
}

std::optional<DeviceCounters> DeviceMeter::MovedSinceStart() const {
    if (!start_) return std::nullopt;
    const std::optional<DeviceCounters> now = ReadAll();
    if (!now) return std::nullopt;
    // A device replaced under the same name starts its counters again: no difference then.
    if (now->readBytes < start_->readBytes || now->writtenBytes < start_->writtenBytes)
        return std::nullopt;
    return DeviceCounters{now->readBytes - start_->readBytes,
                          now->writtenBytes - start_->writtenBytes, std::nullopt};
}

std::optional<std::uint64_t> DeviceMeter::BytesSinceStart() const {
    const std::optional<DeviceCounters> moved = MovedSinceStart();
    if (!moved) return std::nullopt;
    return moved->readBytes + moved->writtenBytes;
}

void DeviceMeter::CountMovedInto(PhaseOutcome& outcome) const {
    const std::optional<DeviceCounters> moved = MovedSinceStart();
    if (!moved) return;
    outcome.deviceReadBytes = moved->readBytes;
    outcome.deviceWrittenBytes = moved->writtenBytes;
    outcome.deviceBytes = moved->readBytes + moved->writtenBytes;
}

std::optional<double> DeviceMeter::QueueDepthSinceStart() const {
    if (!start_ || !start_->timeInQueueMs) return std::nullopt;
    const std::optional<DeviceCounters> now = ReadAll();
    const std::uint64_t wallNs = MonotonicNs() - startNs_;
    if (!now || !now->timeInQueueMs || *now->timeInQueueMs < *start_->timeInQueueMs || wallNs == 0)
        return std::nullopt;
    // 3,000 ms of queue time over 1,500,000,000 ns (1,500 ms) of wall time gives a depth of 2.0.
    const double queuedMs = static_cast<double>(*now->timeInQueueMs - *start_->timeInQueueMs);
    return queuedMs / (static_cast<double>(wallNs) / 1e6);
}
