// The seam through which tests see what an open applied and whether a flush happened.
#include "scratch_dir.h"

#include "platform/file_api.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <vector>

// The observer sees successful opens and flushes while it is set. The test makes one of each, then
// a failed open and an open after removal, and expects exactly two events in order.
TEST(PlatformFileEvents, ReportsEachOpenWithWhatItAppliedAndEachFlush) {
    ScratchDir dir;
    const std::string name = dir.file("observed");
    std::vector<FileEvent> events;
    // The callback holds a reference to the local vector, so it has to be removed before the
    // vector goes out of scope.
    SetFileEventObserverForTesting([&](const FileEvent& event) { events.push_back(event); });
    {
        // The inner scope closes this handle before the same file is opened again below; an open
        // handle would lock that second open out.
        UniqueHandle file(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        ASSERT_TRUE(file);
        ASSERT_TRUE(FlushFileBuffers(file.get()));
    }
    EXPECT_EQ(CreateFileA(dir.file("missing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_NO_BUFFERING, nullptr),
              INVALID_HANDLE_VALUE);
    // An empty function takes the observer away.
    SetFileEventObserverForTesting({});
    UniqueHandle unobserved(CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));

    ASSERT_EQ(events.size(), 2u) << "a failed open and an unobserved one report nothing";
    EXPECT_EQ(events[0].kind, FileEvent::Kind::Opened);
    EXPECT_EQ(events[0].fileName, name);
    EXPECT_EQ(events[0].info.accessHint, POSIX_FADV_SEQUENTIAL);
    EXPECT_TRUE(events[0].info.writable);
    EXPECT_FALSE(events[0].info.directIo);
    EXPECT_EQ(events[1].kind, FileEvent::Kind::Flushed);
    EXPECT_EQ(events[1].fileName, name);
    unobserved.reset();
    DeleteFileA(name.c_str());
}
