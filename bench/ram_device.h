#pragma once
// A block device as fast as memory, for measuring the program's own cost: an ext4 file system on
// a new zram device, or on a loop device over a file in a tmpfs of the bench's own. Made as root
// and removed on every path: unmounted, the device released, its memory returned.

#include <QString>
#include <cstdint>
#include <string>

class RamDevice {
public:
    enum class Kind { Zram, Loop };

    // Throws BenchError, after undoing what it had done, when any step fails.
    RamDevice(Kind kind, std::uint64_t sizeBytes);
    ~RamDevice();
    RamDevice(const RamDevice&) = delete;
    RamDevice& operator=(const RamDevice&) = delete;

    // The mounted file system's root.
    QString MountPoint() const { return QString::fromStdString(mountPoint_); }
    // "/dev/zram1", "/dev/loop3 over /tmp/varnel-bench-ram-XXXXXX/backing.img"
    QString Description() const;

    // Whether this machine lets a new zram device be added (its hot_add can be read).
    static bool ZramCanBeAdded();
    static constexpr const char* kZramHotAdd = "/sys/class/zram-control/hot_add";

    static Kind KindNamed(const QString& name) { return name == "loop" ? Kind::Loop : Kind::Zram; }
    // Room for the largest test file, ext4's own structures and some slack.
    static std::uint64_t SizeFor(std::uint64_t largestFileBytes);

private:
    void MakeZram(std::uint64_t sizeBytes);
    void MakeLoop(std::uint64_t sizeBytes);
    void Release() noexcept;

    Kind kind_;
    std::string device_;     // /dev/zramN or /dev/loopN, once there is one
    int zramId_ = -1;        // the zram device this object added
    std::string tmpfsPoint_; // the loop kind's tmpfs, holding the backing file
    std::string backingFile_;
    std::string mountPoint_; // where the ext4 file system is, once created
    bool mounted_ = false;
    bool tmpfsMounted_ = false;
};
