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

// "Test size 1024 MB, block size 64 KB, cache enabled with flush and optimize, random read/write";
// a run that was not the classic one adds how it ran: ", 32 in flight on each of 2 threads
// (io_uring)".
std::string SettingsLine(const RecordSettings& settings);
// "32 in flight on each of 2 threads", "8 in flight on one thread".
std::string DepthText(const DepthSettings& depth);
// Where the depth that ran is not the one asked: "Asked 1024 in flight on each of 2 threads; 512
// in flight on each of 2 threads ran: the threads engine runs at most 1024 threads". Else empty.
std::string RequestedDepthLine(const RecordSettings& settings);
// The same from the depth asked and the depth that ran; empty where they are the same.
std::string AskedAndRanText(const DepthSettings& asked, const DepthSettings& ran);

// What lengthens a run's phase, and a profile's figure, in the window and the terminal alike.
constexpr const char* kLongerRun = "a larger test size (--size-mb)";
constexpr const char* kLongerFigure = "a longer time per figure (--seconds)";
// A done phase of under half a second: "too short to trust: 0.148 s, under 0.5 s; a larger test
// size (--size-mb) makes it longer", with what lengthens it. Else empty.
std::string ShortPhaseLine(const PhaseRecord& phase, const char* longer);
// A write whose file was only given its length, not allocated before the timed writes: it says
// that the writes allocated as they went. Else empty.
std::string FileSpaceLine(const PhaseRecord& phase);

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
// "latency: p50 61 µs · p99 180 µs · p99.9 410 µs · max 1.25 ms · mean 72 µs"; a percentile the
// count does not support is "-", with the count after the last such: "p99.9 - (512 ops)".
std::string LatencyLine(const LatencySummary& latency);
// A percentile in three figures, or "-" where there is none.
std::string PercentileText(const std::optional<double>& microseconds);
// "512 ops", "1 op".
std::string OperationsText(std::uint64_t count);
