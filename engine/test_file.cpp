#include "engine/test_file.h"

#include <cerrno>

namespace {

constexpr char kPrefix[] = "VRN";
// A leftover removal elsewhere can take a new file before the run marks it; a few new names
// are plenty, as the removal of each is a handful of system calls.
constexpr int kCreationAttempts = 5;

} // namespace

TestFile::TestFile(const char* directory) : name_(std::make_unique<char[]>(MAX_PATH + 1)) {
    for (int attempt = 0; attempt < kCreationAttempts; ++attempt) {
        if (GetTempFileNameA(directory, kPrefix, 0, name_.get()) == 0) {
            creationError_ = GetLastError();
            return;
        }
        liveMark_ = MarkFileLive(name_.get());
        // A file system without record locks: the run goes on; the scan cannot tell such a
        // file's state either, so it never offers it.
        if (liveMark_.Held() || GetLastError() != ENOENT) return;
    }
    creationError_ = ENOENT;
    name_[0] = '\0';
}

void TestFile::Delete() {
    if (name_[0] != '\0') {
        DeleteFileA(name_.get());
        name_[0] = '\0';
    }
    // Only once the name is gone: until then the file is live.
    liveMark_.Release();
}

std::vector<LeftoverFile> FindLeftoverTestFiles(const std::string& directory) {
    return FindLeftoverFiles(directory, kPrefix);
}
