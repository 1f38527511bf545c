// Handing addresses and files to the desktop's opener.
#include "file_contents.h"
#include "scratch_dir.h"
#include "support/url_recorder.h"

#include "platform/shell_api.h"

#include <QDesktopServices>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Routes the given schemes to a recorder for one test, so no real browser ever starts.
class InterceptedOpener {
public:
    // QDesktopServices holds these handlers for the whole process and calls the recorder's "open"
    // slot by name. Keeping the list in schemes_ lets the destructor take back exactly what was
    // registered here.
    explicit InterceptedOpener(QStringList schemes) : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_)
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    // This body runs before the members are destroyed, so the schemes are released while recorder
    // still exists and later tests find no handler left over.
    ~InterceptedOpener() {
        for (const QString& scheme : schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    UrlRecorder recorder;

private:
    QStringList schemes_;
};

TEST(PlatformShellExecute, HandsTheExactAddressToTheOpener) {
    const char* const addresses[] = {
        "https://example.org/varnel/help?topic=write&sizeMiB=64#results",
        "https://example.org/a;b$(touch%20x)%60id%60",
        "http://example.org/",
    };
    // A null operation must behave like "open". The cast gives both list elements the same type,
    // without which the loop's list type could not be deduced.
    for (const char* operation : {static_cast<const char*>(nullptr), "open"}) {
        for (const char* address : addresses) {
            // A fresh recorder for each address, so the count of 1 below belongs to this call
            // alone.
            const InterceptedOpener opener({"https", "http"});
            SetLastError(0);
            // ShellExecute reports success by a value above 32, so 33 is the smallest one.
            EXPECT_EQ(ShellExecuteA(nullptr, operation, address, nullptr, nullptr, SW_HIDE), 33)
                << address;
            // A fatal check, because front() on an empty list is undefined.
            ASSERT_EQ(opener.recorder.opened.size(), 1) << address;
            // FullyEncoded keeps escapes such as %20 and %60 as they were written, so the
            // comparison would show any decoding, re-encoding or shell expansion on the way.
            EXPECT_EQ(opener.recorder.opened.front().toString(QUrl::FullyEncoded).toStdString(),
                      address);
        }
    }
}

TEST(PlatformShellExecute, OpensAnExistingLocalFileAsAFileAddress) {
    ScratchDir dir;
    // The spaces must survive the trip into a file address and back through toLocalFile().
    const std::string path = dir.file("report with space.txt");
    WriteWholeFile(path, "x");
    const InterceptedOpener opener({"file"});
    EXPECT_EQ(ShellExecuteA(GetDesktopWindow(), "open", path.c_str(), nullptr, nullptr, SW_HIDE),
              33);
    ASSERT_EQ(opener.recorder.opened.size(), 1);
    EXPECT_TRUE(opener.recorder.opened.front().isLocalFile());
    EXPECT_EQ(opener.recorder.opened.front().toLocalFile().toStdString(), path);
}

TEST(PlatformShellExecute, RefusesWhatItCannotOpenWithoutCallingTheOpener) {
    ScratchDir dir;
    const std::string missing = dir.file("missing.txt");
    // Having nothing to open expects 2 with ENOENT; a request that is not a plain open expects 31
    // with EINVAL, although its address is valid.
    const struct {
        const char* name;
        const char* operation;
        const char* file;
        const char* parameters;
        long expectedResult;
        int expectedError;
    } cases[] = {
        {"null file", nullptr, nullptr, nullptr, 2, ENOENT},
        {"empty file", "open", "", nullptr, 2, ENOENT},
        {"missing local file", "open", missing.c_str(), nullptr, 2, ENOENT},
        {"other operation", "print", "https://example.org/", nullptr, 31, EINVAL},
        {"parameters", "open", "https://example.org/", "--new-window", 31, EINVAL},
    };
    for (const auto& c : cases) {
        // Both schemes used in the table are intercepted, so a call that wrongly got through would
        // be recorded instead of starting a program.
        const InterceptedOpener opener({"https", "file"});
        // Cleared first, so the code checked below must have been set by this call.
        SetLastError(0);
        const long result = ShellExecuteA(nullptr, c.operation, c.file, c.parameters, nullptr, 0);
        EXPECT_EQ(result, c.expectedResult) << c.name;
        EXPECT_LE(result, 32) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError)) << c.name;
        EXPECT_TRUE(opener.recorder.opened.isEmpty()) << c.name;
    }
}

} // namespace
