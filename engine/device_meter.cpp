#include "engine/device_meter.h"

#include "platform/monotonic_clock.h"

DeviceMeter::DeviceMeter(const char* directory) {
    if (!FindDirectoryStorage(directory, &storage_)) storage_ = DirectoryStorage{};
}

void DeviceMeter::Start() {
    start_ = HasDevice() ? ReadDeviceCounters(*storage_.device) : std::nullopt;
    startNs_ = MonotonicNs();
}

std::optional<std::uint64_t> DeviceMeter::BytesSinceStart() const {
    if (!HasDevice() || !start_) return std::nullopt;
    const std::optional<DeviceCounters> now = ReadDeviceCounters(*storage_.device);
    if (!now) return std::nullopt;
    // A device replaced under the same name starts its counters again: no difference then.
    if (now->readBytes < start_->readBytes || now->writtenBytes < start_->writtenBytes)
        return std::nullopt;
    return (now->readBytes - start_->readBytes) + (now->writtenBytes - start_->writtenBytes);
}

std::optional<double> DeviceMeter::QueueDepthSinceStart() const {
    if (!HasDevice() || !start_ || !start_->timeInQueueMs) return std::nullopt;
    const std::optional<DeviceCounters> now = ReadDeviceCounters(*storage_.device);
    const std::uint64_t wallNs = MonotonicNs() - startNs_;
    if (!now || !now->timeInQueueMs || *now->timeInQueueMs < *start_->timeInQueueMs || wallNs == 0)
        return std::nullopt;
    const double queuedMs = static_cast<double>(*now->timeInQueueMs - *start_->timeInQueueMs);
    return queuedMs / (static_cast<double>(wallNs) / 1e6);
}
