#pragma once
// The few kernel types and constants the program's logic is written against.

#include <cstdint>

using BOOL = int;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using DWORDLONG = std::uint64_t;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr DWORD MAX_PATH = 260;
// The error codes are errno values; the few the program tells apart by name.
constexpr DWORD ERROR_INVALID_PARAMETER = 22; // EINVAL

// Last error of the calling thread, as the kernel functions leave it (an errno value). Inline:
// a move of the file position clears it on every random operation of a timed phase.
namespace win_types_detail {
inline thread_local DWORD lastError = 0;
}
inline DWORD GetLastError() {
    return win_types_detail::lastError;
}
inline void SetLastError(DWORD errorCode) {
    win_types_detail::lastError = errorCode;
}
// The system's own words for an error code, for messages shown to the user.
const char* SystemErrorText(DWORD errorCode);
