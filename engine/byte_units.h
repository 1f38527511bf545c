#pragma once
// The program's units of size: every MB it shows, writes or reads is 1,048,576 bytes, every KB
// 1,024 bytes.

#include <cstdint>

constexpr std::uint64_t kBytesPerKB = 1024;
constexpr std::uint64_t kBytesPerMB = 1024 * kBytesPerKB;
constexpr std::uint64_t kBytesPerGB = 1024 * kBytesPerMB;

// Bytes in MB, with the fraction: for rates and sizes shown with decimals.
constexpr double Megabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(kBytesPerMB);
}
// Bytes in GB, with the fraction.
constexpr double Gigabytes(std::uint64_t bytes) {
    return static_cast<double>(bytes) / static_cast<double>(kBytesPerGB);
}
