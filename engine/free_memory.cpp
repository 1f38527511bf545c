/*
 * Reports the system's available physical memory in whole MB, rounded down.
 */
#include "engine/free_memory.h"

#include "engine/byte_units.h"
#include "platform/system_api.h"

std::uint64_t FreeMemoryMB() {
    MEMORYSTATUSEX status;
    // GlobalMemoryStatusEx fails unless the size is set first.
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status)) return kFallbackFreeMemoryMB;
    return status.ullAvailPhys / kBytesPerMB;
}

std::int32_t FreeMemoryMB32() {
    return static_cast<std::int32_t>(FreeMemoryMB());
}
