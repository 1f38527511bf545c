// The per-thread last error and its text.
#include "platform/win_types.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

// Checks that the last error belongs to the thread that set it, and that SystemErrorText gives the
// system's wording through a pointer which another thread's lookup leaves intact.
TEST(PlatformLastError, EachThreadHasItsOwn) {
    SetLastError(EACCES);
    // Any value but 0 will do, so that the 0 expected below must come from the new thread.
    DWORD seenByOtherThread = 999;
    std::thread other([&] {
        seenByOtherThread = GetLastError();
        SetLastError(ENOSPC);
    });
    other.join();
    EXPECT_EQ(seenByOtherThread, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EACCES));
}

TEST(PlatformLastError, TextIsTheSystemsOwnWords) {
    const struct {
        int code;
        const char* text;
    } cases[] = {{ENOENT, "No such file or directory"},
                 {ENOSPC, "No space left on device"},
                 {EROFS, "Read-only file system"},
                 {EACCES, "Permission denied"}};
    for (const auto& c : cases)
        EXPECT_STREQ(SystemErrorText(c.code), c.text);
    EXPECT_FALSE(std::string(SystemErrorText(123456)).empty());
}

TEST(PlatformLastError, TextStaysPutWhileAnotherThreadAsks) {
    const std::string mine = SystemErrorText(123456);
    // mine is a copy and myText the pointer itself, so comparing them shows whether the text
    // behind the pointer changed.
    const char* myText = SystemErrorText(123456);
    std::thread other([] { SystemErrorText(654321); });
    other.join();
    EXPECT_EQ(myText, mine);
}

} // namespace
