#pragma once
// Transfers at a stated position on an open file, for the threads of a phase at depth: each
// operation names its own offset, so threads share the handle without sharing a file position.
// Each moves the whole count or fails, as WriteFile and ReadFile do.

#include "platform/file_api.h"

#include <cstdint>

BOOL WriteFileAt(HANDLE file, const void* buffer, DWORD bytesToWrite, std::uint64_t offsetBytes,
                 DWORD* bytesWritten);
BOOL ReadFileAt(HANDLE file, void* buffer, DWORD bytesToRead, std::uint64_t offsetBytes,
                DWORD* bytesRead);
// Sets the file's length (a sparse extension: no data is written), so that writes at depth land
// inside the file rather than each extending it.
BOOL SetFileLength(HANDLE file, std::uint64_t lengthBytes);
// Gives the file its length with every block allocated and none written (fallocate), so that
// writes at depth neither extend the file nor allocate while they are timed. Where the file
// system cannot allocate it only sets the length, and *allocated says which happened.
BOOL AllocateFileSpace(HANDLE file, std::uint64_t lengthBytes, bool* allocated);
// The descriptor under the handle, for the kernel's queue interface; -1 for an unusable handle.
int DescriptorOf(HANDLE file);
