// How much memory the machine has and how much a new program could use.
#include "platform/system_api.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// The test seam: a process-wide override of the available figure, see
// SetAvailablePhysicalMemoryForTesting.
std::mutex availableOverrideMutex;
// Empty means the measured figure is used; a set value, even zero, replaces it. Guarded by
// availableOverrideMutex.
std::optional<DWORDLONG> availableOverrideBytes;

// User address space of x86-64 and AArch64 with 4-level page tables.
constexpr DWORDLONG kUserAddressSpaceBytes = DWORDLONG{1} << 47;

// An empty field means the figure was not found, which differs from zero: a machine without swap
// states SwapTotal as 0, and that counts as known.
struct MemInfo {
    std::optional<DWORDLONG> totalBytes, availableBytes, swapTotalBytes, swapFreeBytes;
};

// Reads the fields of /proc/meminfo this file needs; those missing stay empty.
MemInfo ReadMemInfo() {
    MemInfo info;
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) return info;
    char name[64];
    unsigned long long valueKiB = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // Lines without a name, a colon and a number are skipped. "MemTotal: 16384 kB" gives name
        // "MemTotal" and 16384, stored as 16777216 bytes.
        if (std::sscanf(line, "%63[^:]: %llu", name, &valueKiB) != 2) continue;
        const DWORDLONG bytes = DWORDLONG{valueKiB} * 1024u;
        if (std::strcmp(name, "MemTotal") == 0)
            info.totalBytes = bytes;
        else if (std::strcmp(name, "MemAvailable") == 0)
            info.availableBytes = bytes;
        else if (std::strcmp(name, "SwapTotal") == 0)
            info.swapTotalBytes = bytes;
        else if (std::strcmp(name, "SwapFree") == 0)
            info.swapFreeBytes = bytes;
    }
    std::fclose(file);
    return info;
}

// Old kernels lack MemAvailable; sysinfo fills whatever /proc/meminfo did not give.
bool FillFromSysinfo(MemInfo& info) {
    // Fields already read are kept, so sysinfo is called only when at least one is empty. After a
    // true return all four hold a value, which GlobalMemoryStatusEx relies on when it dereferences
    // them.
    if (info.totalBytes && info.availableBytes && info.swapTotalBytes && info.swapFreeBytes)
        return true;
    struct sysinfo system {};
    if (sysinfo(&system) != 0) return false;
    // sysinfo counts in units of mem_unit bytes; a unit of 0 is taken as plain bytes, as the
    // product would otherwise be zero.
    const DWORDLONG unitBytes = system.mem_unit != 0 ? system.mem_unit : 1;
    if (!info.totalBytes) info.totalBytes = DWORDLONG{system.totalram} * unitBytes;
    // An estimate from free and buffer memory; page cache that could be reclaimed is not in it, so
    // it tends to be lower than MemAvailable.
    if (!info.availableBytes)
        info.availableBytes = (DWORDLONG{system.freeram} + system.bufferram) * unitBytes;
    if (!info.swapTotalBytes) info.swapTotalBytes = DWORDLONG{system.totalswap} * unitBytes;
    if (!info.swapFreeBytes) info.swapFreeBytes = DWORDLONG{system.freeswap} * unitBytes;
    return true;
}

// The soft RLIMIT_AS limit counts only when it is set and below the 47-bit space; otherwise the
// result is 128 TiB.
DWORDLONG AddressSpaceBytes() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kUserAddressSpaceBytes)
        return limit.rlim_cur;
    return kUserAddressSpaceBytes;
}

// Bytes of address space this process has mapped, from /proc/self/statm.
DWORDLONG MappedBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (file == nullptr) return 0;
    unsigned long long pages = 0;
    const bool read = std::fscanf(file, "%llu", &pages) == 1;
    std::fclose(file);
    // The first statm field counts pages: 2560 pages of 4096 bytes are 10485760 bytes. A failed
    // read gives 0, so the whole address space then shows as available.
    return read ? DWORDLONG{pages} * static_cast<DWORDLONG>(sysconf(_SC_PAGESIZE)) : 0;
}

} // namespace

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer) {
    // The caller sets dwLength before the call; on failure the buffer is left unchanged.
    if (buffer == nullptr || buffer->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(EINVAL);
        return FALSE;
    }
    MemInfo info = ReadMemInfo();
    if (!FillFromSysinfo(info)) {
        SetLastError(static_cast<DWORD>(errno));
        return FALSE;
    }

    DWORDLONG availableBytes = *info.availableBytes;
    {
        const std::lock_guard lock(availableOverrideMutex);
        if (availableOverrideBytes) availableBytes = *availableOverrideBytes;
    }
    const DWORDLONG totalBytes = *info.totalBytes;
    // The override may exceed the real total; without this check the unsigned subtraction would
    // wrap to a huge used figure.
    const DWORDLONG usedBytes = availableBytes < totalBytes ? totalBytes - availableBytes : 0;

    // Adding half the total rounds to the nearest percent: 10000 used of 16000 is (1000000 + 8000)
    // / 16000 = 63, for 62.5.
    buffer->dwMemoryLoad =
        totalBytes != 0 ? static_cast<DWORD>((usedBytes * 100u + totalBytes / 2) / totalBytes) : 0;
    buffer->ullTotalPhys = totalBytes;
    buffer->ullAvailPhys = availableBytes;
    // Like a commit limit: memory plus swap.
    buffer->ullTotalPageFile = totalBytes + *info.swapTotalBytes;
    // Built on availableBytes, so an override moves this figure too.
    buffer->ullAvailPageFile = availableBytes + *info.swapFreeBytes;
    const DWORDLONG addressSpaceBytes = AddressSpaceBytes();
    const DWORDLONG mappedBytes = MappedBytes();
    buffer->ullTotalVirtual = addressSpaceBytes;
    buffer->ullAvailVirtual = mappedBytes < addressSpaceBytes ? addressSpaceBytes - mappedBytes : 0;
    buffer->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// Passing nullopt brings the measured figure back from the next GlobalMemoryStatusEx call on.
void SetAvailablePhysicalMemoryForTesting(std::optional<DWORDLONG> bytes) {
    const std::lock_guard lock(availableOverrideMutex);
    availableOverrideBytes = bytes;
}
