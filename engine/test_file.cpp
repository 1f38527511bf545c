#include "engine/test_file.h"

TestFile::TestFile(const char* directory) : name_(std::make_unique<char[]>(MAX_PATH + 1)) {
    if (GetTempFileNameA(directory, "VRN", 0, name_.get()) == 0) creationError_ = GetLastError();
}

void TestFile::Delete() {
    if (name_[0] == '\0') return;
    DeleteFileA(name_.get());
    name_[0] = '\0';
}
