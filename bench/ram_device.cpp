/*
 * Builds an ext4 file system on a block device held in memory, and takes it down again. The
 * constructor makes the device by kind, formats it, creates a mount point and mounts it there,
 * noting the progress in members as it goes. Release reads those members to undo the noted steps,
 * the last one first, and serves both the destructor and a constructor that fails half way. The
 * helpers throw BenchError with the reason; during the clean-up such errors are printed instead,
 * so that the remaining steps still run.
 */
#include "bench/ram_device.h"

#include "bench/bench_error.h"
#include "bench/child_process.h"
#include "engine/byte_units.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMB = kBytesPerMB;

QString Reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void WriteSysfs(const std::string& path, const std::string& value) {
    std::ofstream file(path);
    file << value;
    // The kernel accepts or refuses a sysfs value at the write itself, so the buffer has to go out
    // before the stream is tested. A file that could not be opened fails the same test.
    file.flush();
    if (!file) throw BenchError(QString::fromStdString("Cannot write " + value + " to " + path));
}

std::string ReadSysfs(const std::string& path) {
    std::ifstream file(path);
    std::string value;
    // Reads one word, which leaves out the newline sysfs puts after a value; an empty file counts
    // as a failure.
    if (!(file >> value)) throw BenchError(QString::fromStdString("Cannot read " + path));
    return value;
}

std::string Run(const std::string& program, const std::vector<std::string>& arguments) {
    const ChildProcessResult child = RunChildProcess(program, arguments);
    if (!child.Succeeded())
        throw BenchError(QString::fromStdString(program + " failed with " + child.Describe()));
    return child.output;
}

std::string MakeDirectory(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so on success pattern holds the name of the
    // new directory.
    if (mkdtemp(pattern.data()) == nullptr)
        throw BenchError(QString::fromStdString("Cannot create " + pattern + ": ") + Reason());
    return pattern;
}

} // namespace

std::uint64_t RamDevice::SizeFor(std::uint64_t largestFileBytes) {
    // A sixteenth and 128 MB on top, rounded up to a whole megabyte: 1000 MB become 1000 + 62.5 +
    // 128 = 1190.5, so 1191 MB.
    return (largestFileBytes + largestFileBytes / 16 + 128 * kMB + kMB - 1) / kMB * kMB;
}

RamDevice::RamDevice(Kind kind, std::uint64_t sizeBytes) : kind_(kind) {
    // Checked outside the try block, as there is nothing to undo yet.
    if (geteuid() != 0) throw BenchError("A RAM device needs root.");
    try {
        if (kind == Kind::Zram)
            MakeZram(sizeBytes);
        else
            MakeLoop(sizeBytes);
        // No blocks kept for root: the test file may use them all. No lazy initialisation
        // running in the background while the phases are timed.
        Run("mkfs.ext4",
            {"-q", "-F", "-m", "0", "-E", "lazy_itable_init=0,lazy_journal_init=0", device_});
        // Stored before the mount is tried, so that Release removes the directory even when the
        // mount fails.
        mountPoint_ = MakeDirectory("varnel-bench-ram-");
        // Deleted files give their blocks back to the device: without it each contender's file
        // lands on blocks that still hold an earlier file's data, alternately fast and slow.
        if (mount(device_.c_str(), mountPoint_.c_str(), "ext4", 0, "discard") != 0)
            throw BenchError(QString::fromStdString("Cannot mount " + device_ + ": ") + Reason());
        mounted_ = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the clean-up has
        // to be called here.
        Release();
        throw;
    }
}

RamDevice::~RamDevice() {
    Release();
}

bool RamDevice::ZramCanBeAdded() {
    std::ifstream added(kZramHotAdd);
    return added.good() && added.peek() != std::ifstream::traits_type::eof();
}

void RamDevice::MakeZram(std::uint64_t sizeBytes) {
    // Reading hot_add is what adds a device; a container or a kernel may close it.
    if (!ZramCanBeAdded())
        throw BenchError(QString("zram cannot be added here (") + kZramHotAdd +
                         " cannot be read); --ram-device loop gives a loop device in memory.");
    // A device of the bench's own, so that one in use elsewhere is never touched.
    zramId_ = std::stoi(ReadSysfs(kZramHotAdd));
    device_ = "/dev/zram" + std::to_string(zramId_);
    // A new zram device has no capacity until its disksize is set, so this must come before
    // mkfs.ext4.
    WriteSysfs("/sys/block/zram" + std::to_string(zramId_) + "/disksize",
               std::to_string(sizeBytes));
}

void RamDevice::MakeLoop(std::uint64_t sizeBytes) {
    tmpfsPoint_ = MakeDirectory("varnel-bench-tmpfs-");
    // The tmpfs gets 16 MB more than the backing file: for a device of 1191 MB the options are
    // size=1207m,mode=0700.
    const std::string options = "size=" + std::to_string(sizeBytes / kMB + 16) + "m,mode=0700";
    if (mount("tmpfs", tmpfsPoint_.c_str(), "tmpfs", 0, options.c_str()) != 0)
        throw BenchError(QString("Cannot mount a tmpfs: ") + Reason());
    tmpfsMounted_ = true;
    backingFile_ = tmpfsPoint_ + "/backing.img";
    const int fd = open(backingFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // ftruncate sets the length without writing, so the tmpfs takes up memory only as blocks are
    // filled.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(sizeBytes)) != 0) {
        // Kept before close, which may change errno.
        const QString reason = Reason();
        if (fd >= 0) close(fd);
        throw BenchError("Cannot make the loop device's backing file: " + reason);
    }
    close(fd);
    std::string device = Run("losetup", {"--find", "--show", backingFile_});
    while (!device.empty() && (device.back() == '\n' || device.back() == ' '))
        device.pop_back();
    // A search from position 0 only is a test for the prefix. device_ is set after it, so Release
    // never tries to detach a name that is not a loop device.
    if (device.rfind("/dev/loop", 0) != 0)
        throw BenchError(QString::fromStdString("losetup named no device: " + device));
    device_ = device;
}

namespace {

// Every step of the clean-up is tried, whatever the one before it did.
template <class Step> void Attempt(const Step& step) noexcept {
    try {
        step();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnel_bench: cleaning up the RAM device: %s\n", error.what());
    }
}

// A file system still busy (a process of ours killed mid-run) is detached lazily.
void Unmount(const std::string& point) {
    // A lazy detach takes the mount out of the directory tree at once and lets go of the file
    // system when its last user is done. The reason reported is that of this second attempt.
    if (umount2(point.c_str(), 0) != 0 && umount2(point.c_str(), MNT_DETACH) != 0)
        throw BenchError(QString::fromStdString("Cannot unmount " + point + ": ") + Reason());
}

} // namespace

// The order matters: the device is busy while its file system is mounted, and the tmpfs is busy
// while the loop device holds the backing file. Each member is cleared after its step, so a second
// call finds nothing to do.
void RamDevice::Release() noexcept {
    if (mounted_) Attempt([&] { Unmount(mountPoint_); });
    mounted_ = false;
    // rmdir removes only an empty directory, so if the unmount failed the files below are left
    // alone.
    if (!mountPoint_.empty()) rmdir(mountPoint_.c_str());
    mountPoint_.clear();
    if (kind_ == Kind::Zram && zramId_ >= 0) {
        const std::string id = std::to_string(zramId_);
        // Two separate attempts, so that the removal is tried even when the reset fails.
        Attempt([&] { WriteSysfs("/sys/block/zram" + id + "/reset", "1"); });
        Attempt([&] { WriteSysfs("/sys/class/zram-control/hot_remove", id); });
        zramId_ = -1;
    }
    if (kind_ == Kind::Loop && !device_.empty()) Attempt([&] { Run("losetup", {"-d", device_}); });
    device_.clear();
    // The backing file is not deleted by itself: it goes with the tmpfs, and its memory with it.
    if (tmpfsMounted_) Attempt([&] { Unmount(tmpfsPoint_); });
    tmpfsMounted_ = false;
    if (!tmpfsPoint_.empty()) rmdir(tmpfsPoint_.c_str());
    tmpfsPoint_.clear();
}

QString RamDevice::Description() const {
    const QString device = QString::fromStdString(device_);
    return kind_ == Kind::Zram ? device : device + " over " + QString::fromStdString(backingFile_);
}
