#pragma once
// Real file systems for the tests: a tiny or read-only tmpfs, or ext4 on a loop device of its
// own, mounted in a mount namespace private to the test's thread, so nothing outside the test
// ever sees them.

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Gives the calling thread (and the threads and programs it starts) a mount namespace of its
// own whose mounts nobody outside sees. Returns why a test must skip (no root, no namespace), or
// an empty string; mounts that cannot be made private are a failure of the test.
inline std::string EnterPrivateMountNamespace() {
    if (geteuid() != 0) return "mounting needs root";
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("no private mount namespace: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        ADD_FAILURE() << "mounts cannot be made private: " << std::strerror(errno);
    return {};
}

class PrivateMountTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string skip = EnterPrivateMountNamespace();
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_FALSE(HasFailure());
    }

    ~PrivateMountTest() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        for (const std::string& loop : loops_)
            std::system(("losetup -d " + loop + " 2>/dev/null").c_str());
    }

    // Mounts a fresh tmpfs on a new directory inside the scratch directory; returns its path,
    // or an empty string after recording a failure.
    std::string MountTmpfs(const std::string& name, unsigned long flags, const char* options) {
        const std::string point = scratch_.file(name);
        if (mkdir(point.c_str(), 0700) != 0) {
            ADD_FAILURE() << "mkdir " << point << ": " << std::strerror(errno);
            return {};
        }
        if (mount("varnel-test", point.c_str(), "tmpfs", flags, options) != 0) {
            ADD_FAILURE() << "mount tmpfs " << options << ": " << std::strerror(errno);
            return {};
        }
        mounts_.push_back(point);
        return point;
    }

    struct LoopMount {
        std::string point; // empty when there is none
        std::string loop;  // /dev/loopN
    };

    // How the loop device reaches its backing file: through the file's page cache (losetup's
    // default, which makes every figure the cache's) or with direct I/O, as a disk of its own.
    enum class LoopIo { Cached, Direct };

    // A fresh ext4 of sizeMB on a loop device that nothing else uses, mounted on a new directory
    // inside the scratch directory. Its inode tables and journal are written out by mkfs, so the
    // kernel does not write them behind a test's back. Empty point when the machine has no free
    // loop device, or none that reaches its file as asked (the test should skip); a failure is
    // recorded when mkfs or mount fail.
    // sectorBytes, when given, is the loop device's sector size (logical and physical);
    // imageFolder, when given, holds the device's (sparse) backing file instead of the scratch
    // directory: a small tmpfs there makes a device that runs out of room under the file system.
    LoopMount MountExt4Loop(const std::string& name, int sizeMB, int sectorBytes = 0,
                            LoopIo io = LoopIo::Cached, const std::string& imageFolder = {}) {
        const std::string image =
            imageFolder.empty() ? scratch_.file(name + ".img") : imageFolder + "/" + name + ".img";
        const std::string point = scratch_.file(name);
        if (mkdir(point.c_str(), 0700) != 0) {
            ADD_FAILURE() << "mkdir " << point << ": " << std::strerror(errno);
            return {};
        }
        // A file system's blocks are at least as large as the device's sectors: a small ext4
        // would take 1 KB blocks, which a device of 4096-byte sectors cannot mount.
        const std::string mkfs =
            "truncate -s " + std::to_string(sizeMB) + "M " + image + " && mkfs.ext4 -q " +
            (sectorBytes > 0 ? "-b " + std::to_string(std::max(sectorBytes, 4096)) + " "
                             : std::string()) +
            "-E lazy_itable_init=0,lazy_journal_init=0 " + image;
        if (std::system(mkfs.c_str()) != 0) {
            ADD_FAILURE() << mkfs;
            return {};
        }
        std::unique_ptr<FILE, int (*)(FILE*)> losetup(
            popen(("losetup -f --show " + DirectIoOption(io) +
                   (sectorBytes > 0 ? "--sector-size " + std::to_string(sectorBytes) + " "
                                    : std::string()) +
                   image + " 2>/dev/null")
                      .c_str(),
                  "r"),
            pclose);
        char line[256] = {};
        if (!losetup || fgets(line, sizeof line, losetup.get()) == nullptr) return {};
        std::string loop(line);
        loop.erase(loop.find_last_not_of('\n') + 1);
        loops_.push_back(loop);
        if (!AsAsked(loop, io)) return {};
        if (mount(loop.c_str(), point.c_str(), "ext4", 0, nullptr) != 0) {
            ADD_FAILURE() << "mount " << loop << ": " << std::strerror(errno);
            return {};
        }
        mounts_.push_back(point);
        return {point, loop};
    }

    // A fresh file system of the given type (mkfs.TYPE) on a loop device, mounted with the
    // options; as MountExt4Loop otherwise. Empty point, with no failure, when the machine has no
    // free loop device or no such file system.
    LoopMount MountLoop(const std::string& name, int sizeMB, const std::string& type,
                        const std::string& options, LoopIo io = LoopIo::Cached) {
        const std::string image = scratch_.file(name + ".img");
        const std::string point = scratch_.file(name);
        if (mkdir(point.c_str(), 0700) != 0) {
            ADD_FAILURE() << "mkdir " << point << ": " << std::strerror(errno);
            return {};
        }
        const std::string mkfs = "truncate -s " + std::to_string(sizeMB) + "M " + image +
                                 " && mkfs." + type + " -q " + image + " >/dev/null 2>&1";
        if (std::system(mkfs.c_str()) != 0) return {};
        std::unique_ptr<FILE, int (*)(FILE*)> losetup(
            popen(("losetup -f --show " + DirectIoOption(io) + image + " 2>/dev/null").c_str(),
                  "r"),
            pclose);
        char line[256] = {};
        if (!losetup || fgets(line, sizeof line, losetup.get()) == nullptr) return {};
        std::string loop(line);
        loop.erase(loop.find_last_not_of('\n') + 1);
        loops_.push_back(loop);
        if (!AsAsked(loop, io)) return {};
        if (mount(loop.c_str(), point.c_str(), type.c_str(), 0, options.c_str()) != 0) {
            // A kernel without the file system: nothing to test here.
            if (errno == ENODEV) return {};
            ADD_FAILURE() << "mount " << type << " " << loop << ": " << std::strerror(errno);
            return {};
        }
        mounts_.push_back(point);
        return {point, loop};
    }

    ScratchDir scratch_;

private:
    static std::string DirectIoOption(LoopIo io) {
        return io == LoopIo::Direct ? "--direct-io=on " : "--direct-io=off ";
    }

    // losetup only warns where the backing file's file system refuses direct I/O: the device
    // then reaches it through the cache after all, which a test of the other kind must not get.
    static bool AsAsked(const std::string& loop, LoopIo io) {
        std::unique_ptr<FILE, int (*)(FILE*)> dio(
            std::fopen(
                ("/sys/block/" + loop.substr(loop.find_last_of('/') + 1) + "/loop/dio").c_str(),
                "r"),
            std::fclose);
        int on = 0;
        if (!dio || std::fscanf(dio.get(), "%d", &on) != 1) return io == LoopIo::Cached;
        return (on != 0) == (io == LoopIo::Direct);
    }

    std::vector<std::string> mounts_;
    std::vector<std::string> loops_;
};
