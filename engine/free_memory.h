#pragma once
// The available physical memory in whole MiB, and the 32-bit arithmetic its users do with it.

#include <cstdint>

// When the system cannot say, a gigabyte: a size that keeps every setting usable.
constexpr std::uint64_t kFallbackFreeMemoryMB = 1024;

std::uint64_t FreeMemoryMB();
// The low 32 bits of FreeMemoryMB as a signed number, as the size settings use it.
std::int32_t FreeMemoryMB32();

// Signed 32-bit sums and products that wrap as the machine's registers do.
constexpr std::int32_t Add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
