#pragma once
// Real file-system faults: a tiny or read-only tmpfs mounted in a mount namespace private to
// the test's thread, so nothing outside the test ever sees it.

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

class PrivateMountTest : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
        if (unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
        ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
            << std::strerror(errno);
    }

    ~PrivateMountTest() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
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

    ScratchDir scratch_;

private:
    std::vector<std::string> mounts_;
};
