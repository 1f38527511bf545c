#include "engine/device_meter.h"

DeviceMeter::DeviceMeter(const char* directory) {
    if (!FindDirectoryStorage(directory, &storage_)) storage_ = DirectoryStorage{};
}

void DeviceMeter::Start() {
    start_ = HasDevice() ? ReadDeviceCounters(*storage_.device) : std::nullopt;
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
