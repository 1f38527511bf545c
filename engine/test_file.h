#pragma once
// The run's test file: a new, empty file with a unique VRN name in the test directory, marked as
// live from its creation to its deletion, and deleted when the run ends, on every path.

#include "platform/file_api.h"
#include "platform/leftover_files.h"

#include <memory>
#include <string>
#include <vector>

class TestFile {
public:
    // Has the system create the file; when it cannot, the name stays empty and the write phase
    // reports that it could not create it.
    explicit TestFile(const char* directory);
    ~TestFile() { Delete(); }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;

    const char* Name() const { return name_.get(); }
    // The system's reason when the file could not be created, 0 when it was.
    DWORD CreationError() const { return creationError_; }
    void Delete();

private:
    std::unique_ptr<char[]> name_;
    DWORD creationError_ = 0;
    LiveFileMark liveMark_;
};

// Test files in the folder that runs killed or cut off left behind: Varnel's names, the user's
// own regular files, held by no run.
std::vector<LeftoverFile> FindLeftoverTestFiles(const std::string& directory);
