#pragma once
// ext4 on a zram device of the test's own, a disk as fast as memory, mounted in the test's
// private mount namespace; the device is reset and removed when the test ends.

#include "platform/private_mount.h"

#include <fstream>
#include <string>
#include <sys/mount.h>

class ZramMountTest : public PrivateMountTest {
protected:
    // The mount point, or empty (the test should skip) where zram cannot be had.
    std::string MountZram(const std::string& name, int sizeMB) {
        std::ifstream added("/sys/class/zram-control/hot_add");
        if (!(added >> id_)) return {};
        const std::string device = "/dev/zram" + std::to_string(id_);
        const std::string sysfs = "/sys/block/zram" + std::to_string(id_);
        if (!WriteTo(sysfs + "/disksize", std::to_string(sizeMB) + "M")) return {};
        const std::string mkfs = "mkfs.ext4 -q -E lazy_itable_init=0,lazy_journal_init=0 " + device;
        if (std::system(mkfs.c_str()) != 0) {
            ADD_FAILURE() << mkfs;
            return {};
        }
        const std::string point = scratch_.file(name);
        if (mkdir(point.c_str(), 0700) != 0 ||
            mount(device.c_str(), point.c_str(), "ext4", 0, nullptr) != 0) {
            ADD_FAILURE() << "mount " << device << ": " << std::strerror(errno);
            return {};
        }
        point_ = point;
        return point;
    }

    ~ZramMountTest() override {
        if (!point_.empty()) umount2(point_.c_str(), MNT_DETACH);
        if (id_ >= 0) {
            WriteTo("/sys/block/zram" + std::to_string(id_) + "/reset", "1");
            WriteTo("/sys/class/zram-control/hot_remove", std::to_string(id_));
        }
    }

private:
    static bool WriteTo(const std::string& path, const std::string& value) {
        std::ofstream file(path);
        file << value;
        return static_cast<bool>(file.flush());
    }

    int id_ = -1;
    std::string point_;
};
