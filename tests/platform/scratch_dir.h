#pragma once
// A directory of the test's own, removed with everything in it when the test ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-platform-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Names directly inside, to prove a failed call left nothing behind.
    std::set<std::string> entries() const { return EntriesOf(path_); }

    // Creates directories nested inside this one until the innermost path is exactly
    // pathLengthChars long, and returns that path.
    std::string NestedDirectory(std::size_t pathLengthChars) const {
        std::string directory = path_;
        EXPECT_GE(pathLengthChars, directory.size() + 2);
        while (directory.size() + 1 < pathLengthChars) {
            const std::size_t remaining = pathLengthChars - directory.size();
            std::size_t componentLength = remaining - 1;
            // Well under NAME_MAX, and never leaving a remainder too short for another component.
            if (componentLength > 200) componentLength = std::min<std::size_t>(200, remaining - 3);
            directory += "/" + std::string(componentLength, 'd');
            std::error_code error;
            std::filesystem::create_directory(directory, error);
            EXPECT_FALSE(error) << directory << ": " << error.message();
        }
        EXPECT_EQ(directory.size(), pathLengthChars);
        return directory;
    }

    static std::set<std::string> EntriesOf(const std::string& directory) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::string path_;
};
