#pragma once
// A run record as people read it: the line that names the folder, file system and disk, the line
// of a verdict other than disk, and the "Copy results" text block for a forum post.

#include "engine/latency_summary.h"
#include "engine/run_record.h"
#include "engine/verdict.h"

#include <string>

// "256 GiB", "931.5 GiB", "1.8 TiB": binary units, one decimal unless it is 0.
std::string SizeText(std::uint64_t bytes);

// The device and the disks beneath it, without the folder and file system:
// "vda: virtio, 256 GiB", "sda2 of sda: sata, Samsung SSD 870, 931.5 GiB",
// "dm-0 (dm-crypt) of nvme0n1: nvme 8.0 GT/s x4, 953.9 GiB", "no block device".
std::string DiskText(const StorageIdentity& storage);

// "/var/tmp on vda: virtio, 256 GiB, ext4"; on no device "/tmp on no block device: tmpfs".
std::string StorageLine(const StorageIdentity& storage);

// "cache disabled", "cache enabled with flush and optimize", "cache temp".
std::string CacheText(const RecordSettings& settings);

// "Test size 1024 MB, block size 64 KB, cache enabled with flush and optimize, random read/write".
std::string SettingsLine(const RecordSettings& settings);

// "cache: the disk moved 3% of these bytes; the figure is mostly the cache's"; empty for disk
// and for a phase without a verdict.
std::string VerdictLine(const PhaseRecord& phase);

// The result line of a phase as the window shows it, with its operations per second and the
// device's share: "Sequential write: 1024MB in 12.34s = 83.0MB per second, 1327.7 operations
// per second, device moved 100%".
std::string PhaseResultLine(const PhaseRecord& phase);

// The block people paste: program and version with the run's local date and time, the storage
// line, the settings, each phase's result line with its verdict where it is not disk, and the OS
// and kernel, between ruled lines.
std::string RecordText(const RunRecord& record);

// A latency in three figures with its unit: "4.2 µs", "61 µs", "1.25 ms", "12.5 ms", "2.50 s".
std::string DurationText(double microseconds);
// "latency: p50 61 µs · p99 180 µs · p99.9 410 µs · max 1.25 ms"
std::string LatencyLine(const LatencySummary& latency);
