// Temporary file names and the temporary directory.
#include "private_mount.h"
#include "scratch_dir.h"

#include "platform/file_api.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length checks below rest on these two: a prefix of "Var" must give a file name of 3 + 6 + 4
// = 13 characters.
constexpr std::size_t kRandomPartLength = 6;
constexpr char kSuffix[] = ".tmp";

// A name buffer prefilled with junk, so a failure that forgets to empty it shows.
struct NameBuffer {
    // The extra byte holds the terminator, so a buffer nobody wrote to still reads as a bounded
    // string of MAX_PATH junk characters.
    char text[MAX_PATH + 1];
    NameBuffer() {
        std::memset(text, 'j', MAX_PATH);
        text[MAX_PATH] = '\0';
    }
};

// Pass the directory without a trailing slash, because the expected start is joined with exactly
// one. A failed ASSERT here returns from this helper only, and the calling test carries on.
void ExpectFreshTempFile(const std::string& name, const std::string& directory,
                         const std::string& prefix) {
    const std::string start = directory + "/" + prefix;
    // The length is settled before any cutting: a name shorter than the suffix would make the
    // position in the second substr wrap around and throw.
    ASSERT_EQ(name.size(), start.size() + kRandomPartLength + std::strlen(kSuffix)) << name;
    EXPECT_EQ(name.substr(0, start.size()), start);
    EXPECT_EQ(name.substr(name.size() - std::strlen(kSuffix)), kSuffix);
    struct stat status {};
    // lstat does not follow links, so a symbolic link sitting at the name fails the regular-file
    // check.
    ASSERT_EQ(lstat(name.c_str(), &status), 0) << name;
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // The mask keeps the setuid, setgid and sticky bits as well, so a stray one of those fails
    // too.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_uid, geteuid());
}

TEST(PlatformGetTempFileName, CreatesAnEmptyOwnerOnlyFileWithThePrefix) {
    ScratchDir dir;
    // The second round adds a trailing slash, yet the check still gets the plain path: the
    // separator must not be doubled in the name.
    for (const std::string& directory : {dir.path(), dir.path() + "/"}) {
        NameBuffer out;
        ASSERT_NE(GetTempFileNameA(directory.c_str(), "Var", 0, out.text), 0u)
            << directory << ": " << SystemErrorText(GetLastError());
        ExpectFreshTempFile(out.text, dir.path(), "Var");
        EXPECT_TRUE(DeleteFileA(out.text));
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(PlatformGetTempFileName, FileModeIsExactEvenUnderAPermissiveUmask) {
    ScratchDir dir;
    // The umask belongs to the whole process. At 0 it strips no permission bits, so 0600 can only
    // come from the call itself. It is restored before the first ASSERT, which could otherwise
    // leave the test early with the mask still at 0.
    const mode_t previous = umask(0);
    NameBuffer out;
    const UINT result = GetTempFileNameA(dir.path().c_str(), "Var", 0, out.text);
    umask(previous);
    ASSERT_NE(result, 0u);
    ExpectFreshTempFile(out.text, dir.path(), "Var");
}

TEST(PlatformGetTempFileName, NamesNeverRepeat) {
    constexpr int kCalls = 300;
    ScratchDir dir;
    std::set<std::string> names;
    for (int i = 0; i < kCalls; ++i) {
        NameBuffer out;
        ASSERT_NE(GetTempFileNameA(dir.path().c_str(), "V", 0, out.text), 0u)
            << SystemErrorText(GetLastError());
        names.insert(out.text);
    }
    // The set drops duplicates, so one repeated name would leave 299 here. The files stay on disk
    // until both counts are taken, which shows that each call made a file of its own.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kCalls));
    EXPECT_EQ(dir.entries().size(), static_cast<std::size_t>(kCalls));
    for (const std::string& name : names)
        EXPECT_TRUE(DeleteFileA(name.c_str()));
    EXPECT_TRUE(dir.entries().empty());
}

// A directory inside the scratch one in which temp file names come out exactly nameLength long.
std::string DirectoryForNameLength(const ScratchDir& scratch, std::size_t nameLength,
                                   const std::string& prefix) {
    // For a nameLength of 100 and "Var", the file name takes 13 and the separator 1, leaving a
    // directory path of 86. nameLength must exceed the file name and separator, or the unsigned
    // subtraction wraps.
    const std::size_t fileNameLength = prefix.size() + kRandomPartLength + std::strlen(kSuffix);
    return scratch.NestedDirectory(nameLength - 1 - fileNameLength); // less the separator
}

TEST(PlatformGetTempFileName, LongestNameStillFitsAMaxPathBuffer) {
    ScratchDir scratch;
    // MAX_PATH - 1 characters and the terminator fill MAX_PATH bytes exactly; the
    // OneCharacterTooLong case below covers the next length up.
    const std::string directory = DirectoryForNameLength(scratch, MAX_PATH - 1, "Var");
    NameBuffer out;
    ASSERT_NE(GetTempFileNameA(directory.c_str(), "Var", 0, out.text), 0u)
        << SystemErrorText(GetLastError());
    EXPECT_EQ(std::strlen(out.text), MAX_PATH - 1);
    ExpectFreshTempFile(out.text, directory, "Var");
}

struct FailureCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. It runs inside the
    // test body, once that test's own scratch directory exists.
    std::string (*directory)(const ScratchDir&); // nullptr passes a null directory
    const char* prefix;
    UINT unique;
    // An errno value, which the test expects to read back unchanged from GetLastError.
    int expectedError;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class TempFileNameFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(TempFileNameFailures, ReturnZeroWithEmptyNameAndLeaveNothing) {
    const FailureCase& c = GetParam();
    ScratchDir scratch;
    // Made for every case, so that a case can name a real directory or try to reach into it
    // through the prefix.
    ASSERT_EQ(mkdir(scratch.file("existing").c_str(), 0700), 0);
    const std::string directory = c.directory != nullptr ? c.directory(scratch) : std::string();
    // Taken after the callback, which may itself create entries such as "plain"; taken earlier,
    // those would look like leftovers of the call.
    const std::set<std::string> before = scratch.entries();

    NameBuffer out;
    // Cleared first, so an error left by an earlier call cannot pass for the expected one.
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameA(c.directory != nullptr ? directory.c_str() : nullptr, c.prefix,
                               c.unique, out.text),
              0u);
    EXPECT_STREQ(out.text, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError))
        << SystemErrorText(GetLastError());
    EXPECT_EQ(scratch.entries(), before);
    // Looks inside the subdirectory too, where the prefix "existing/V" would have put its file.
    EXPECT_TRUE(ScratchDir::EntriesOf(scratch.file("existing")).empty());
}

// Each case spoils one thing. UniqueNumberGiven uses a directory that exists, so only the 7 can be
// refused, and FarTooLong uses a single component of 300 characters, beyond the 255 bytes Linux
// allows in one. EmptyDirectory and NullDirectory differ only in the pointer passed and must end
// in the same error.
INSTANTIATE_TEST_SUITE_P(
    Platform, TempFileNameFailures,
    testing::Values(
        FailureCase{"MissingDirectory", [](const ScratchDir& s) { return s.file("missing"); },
                    "Var", 0, ENOENT},
        FailureCase{"NotADirectory",
                    [](const ScratchDir& s) {
                        const std::string path = s.file("plain");
                        // Opening with O_CREAT and closing at once leaves an empty regular file
                        // where a directory is expected.
                        close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
                        return path;
                    },
                    "Var", 0, ENOTDIR},
        FailureCase{"OneCharacterTooLong",
                    [](const ScratchDir& s) { return DirectoryForNameLength(s, MAX_PATH, "Var"); },
                    "Var", 0, ENAMETOOLONG},
        FailureCase{"FarTooLong", [](const ScratchDir& s) { return s.file(std::string(300, 'x')); },
                    "Var", 0, ENAMETOOLONG},
        FailureCase{"UniqueNumberGiven", [](const ScratchDir& s) { return s.file("existing"); },
                    "Var", 7, EINVAL},
        FailureCase{"PrefixLeavesTheDirectory", [](const ScratchDir& s) { return s.path(); },
                    "existing/V", 0, EINVAL},
        FailureCase{"EmptyDirectory", [](const ScratchDir&) { return std::string(); }, "Var", 0,
                    ENOENT},
        FailureCase{"NullDirectory", nullptr, "Var", 0, ENOENT}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

class PlatformGetTempFileNameReadOnly : public PrivateMountTest {};

TEST_F(PlatformGetTempFileNameReadOnly, FailsOnAReadOnlyMount) {
    // The mount itself refuses writes, which holds even for root, whereas permission bits would
    // not stop root.
    const std::string readOnly = MountTmpfs("ro", MS_RDONLY, "size=1m");
    ASSERT_FALSE(readOnly.empty());
    NameBuffer out;
    SetLastError(0);
    EXPECT_EQ(GetTempFileNameA(readOnly.c_str(), "Var", 0, out.text), 0u);
    EXPECT_STREQ(out.text, "");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EROFS));
    EXPECT_TRUE(ScratchDir::EntriesOf(readOnly).empty());
}

// Sets or clears TMPDIR for one test and puts the old value back.
class TmpdirOverride {
public:
    explicit TmpdirOverride(const char* value) {
        // The value is copied because the pointer from getenv may stop being valid once setenv or
        // unsetenv runs.
        if (const char* old = std::getenv("TMPDIR")) previous_ = old;
        if (value != nullptr)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    ~TmpdirOverride() {
        if (previous_)
            setenv("TMPDIR", previous_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    // Empty when TMPDIR was unset, which is kept apart from a TMPDIR set to an empty string, so
    // the destructor restores either state exactly.
    std::optional<std::string> previous_;
};

TEST(PlatformGetTempPath, ComesFromTmpdirOrFallsBackToVarTmp) {
    const struct {
        const char* tmpdir;
        const char* expected;
    } cases[] = {{"/scratch/big", "/scratch/big/"},
                 {"/scratch/big/", "/scratch/big/"},
                 {"", "/var/tmp/"},
                 {nullptr, "/var/tmp/"}};
    for (const auto& c : cases) {
        // Lives for one round of the loop, so the old value is back before the next case sets its
        // own.
        const TmpdirOverride tmpdir(c.tmpdir);
        char buffer[MAX_PATH + 1] = {};
        // The returned length leaves out the terminator: 13 for "/scratch/big/".
        EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), std::strlen(c.expected))
            << (c.tmpdir ? c.tmpdir : "(unset)");
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(PlatformGetTempPath, TooSmallBufferGetsTheNeededSizeAndStaysUntouched) {
    const TmpdirOverride tmpdir("/scratch/big");
    // 13 characters and the terminator make 14. A buffer that is too small gets this 14 back,
    // while success returns 13, so a caller can tell the two apart.
    const DWORD neededBytes = std::strlen("/scratch/big/") + 1;

    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    // The last length, 13, would hold the text but not its terminator, so it must be refused as
    // well.
    for (const DWORD lengthBytes : {DWORD{0}, DWORD{1}, neededBytes - 1}) {
        EXPECT_EQ(GetTempPathA(lengthBytes, buffer), neededBytes) << lengthBytes;
        EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](char c) { return c == '#'; }));
    }
    EXPECT_EQ(GetTempPathA(0, nullptr), neededBytes);
    EXPECT_EQ(GetTempPathA(neededBytes, buffer), neededBytes - 1);
    EXPECT_STREQ(buffer, "/scratch/big/");
}

} // namespace
