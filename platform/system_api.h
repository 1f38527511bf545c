#pragma once
// Process, time and memory functions of the kernel, over POSIX.

#include "platform/win_types.h"

#include <optional>

// Milliseconds of a monotonic clock as an unsigned 32-bit count that wraps.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

struct MEMORYSTATUSEX {
    DWORD dwLength = sizeof(MEMORYSTATUSEX);
    DWORD dwMemoryLoad = 0;
    DWORDLONG ullTotalPhys = 0;
    DWORDLONG ullAvailPhys = 0; // what the kernel reports available to new programs
    DWORDLONG ullTotalPageFile = 0;
    DWORDLONG ullAvailPageFile = 0;
    DWORDLONG ullTotalVirtual = 0;
    DWORDLONG ullAvailVirtual = 0;
    DWORDLONG ullAvailExtendedVirtual = 0;
};
static_assert(sizeof(MEMORYSTATUSEX) == 64);
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* buffer);

// Tests set the available memory the machine reports, so that sizes derived from it are
// deterministic; std::nullopt restores the real figure.
void SetAvailablePhysicalMemoryForTesting(std::optional<DWORDLONG> bytes);

using PROCESS = int;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
PROCESS GetCurrentProcess();
// Raises (or sets) the scheduling priority where permitted; returns FALSE when refused.
BOOL SetPriorityClass(PROCESS process, DWORD priorityClass);
