// Opening files: access and cache modes, locking, links, inheritance and failures.
#include "file_contents.h"
#include "private_mount.h"
#include "scratch_dir.h"

#include "platform/file_api.h"
#include "platform/file_object.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One call to open the file and what must result. accessHint is the posix_fadvise advice recorded
// for the handle, 0 where no pattern was asked for. descriptorAccess is listed apart from access
// because the two can differ.
struct OpenModeCase {
    const char* name;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    bool directIo;
    int accessHint;
    int descriptorAccess; // O_ACCMODE of the descriptor itself
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const OpenModeCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenModes : public testing::TestWithParam<OpenModeCase> {};

// Checks each open twice: through what the handle says about itself, and through what the kernel
// reports for the descriptor. A record that only repeated the request would pass the first half
// but not the second.
TEST_P(OpenModes, OpensWithTheAskedAccessAndCacheMode) {
    const OpenModeCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.file("test.dat");
    // The file exists beforehand, so the OPEN_EXISTING cases have something to open and the
    // CREATE_ALWAYS cases have something to replace.
    WriteWholeFile(path, "existing");

    UniqueHandle file(
        CreateFileA(path.c_str(), c.access, 0, nullptr, c.disposition, c.flags, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());

    const FileOpenInfo info = GetFileOpenInfo(file.get());
    EXPECT_EQ(info.directIo, c.directIo);
    EXPECT_EQ(info.accessHint, c.accessHint);
    // The handle's rights follow the access asked for, even where its descriptor allows more.
    EXPECT_EQ(info.readable, (c.access & GENERIC_READ) != 0);
    EXPECT_EQ(info.writable, (c.access & GENERIC_WRITE) != 0);

    const int statusFlags = fcntl(file->fd, F_GETFL);
    ASSERT_GE(statusFlags, 0);
    // The direct cases need a scratch directory on a file system that accepts O_DIRECT.
    EXPECT_EQ((statusFlags & O_DIRECT) != 0, c.directIo);
    // The mask is needed because the access mode is a small number, not a set of bits: O_RDONLY is
    // 0 and can't be tested for with a bitwise and alone.
    EXPECT_EQ(statusFlags & O_ACCMODE, c.descriptorAccess);
}

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Buffering and access pattern are independent flags, so the rows pair direct and cached opens
// with both patterns and with none. With both pattern flags given, random is the one kept. In the
// last row the access is GENERIC_READ, so the handle reports readable and not writable, while its
// descriptor is O_RDWR.
INSTANTIATE_TEST_SUITE_P(
    Platform, OpenModes,
    testing::Values(
        OpenModeCase{"DirectReadWrite", kReadWrite, CREATE_ALWAYS, FILE_FLAG_NO_BUFFERING, true, 0,
                     O_RDWR},
        OpenModeCase{"DirectSequentialWrite", GENERIC_WRITE, CREATE_ALWAYS,
                     FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, true,
                     POSIX_FADV_SEQUENTIAL, O_WRONLY},
        OpenModeCase{"DirectRandomRead", GENERIC_READ, OPEN_EXISTING,
                     FILE_FLAG_NO_BUFFERING | FILE_FLAG_RANDOM_ACCESS, true, POSIX_FADV_RANDOM,
                     O_RDONLY},
        OpenModeCase{"CachedSequentialRead", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                     false, POSIX_FADV_SEQUENTIAL, O_RDONLY},
        OpenModeCase{"CachedRandomReadWrite", kReadWrite, OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS,
                     false, POSIX_FADV_RANDOM, O_RDWR},
        OpenModeCase{"RandomWinsOverSequential", GENERIC_READ, OPEN_EXISTING,
                     FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN, false, POSIX_FADV_RANDOM,
                     O_RDONLY},
        OpenModeCase{"TemporaryIsPlainCached", kReadWrite, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                     false, 0, O_RDWR},
        OpenModeCase{"NormalIsPlainCached", GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     false, 0, O_WRONLY},
        // Emptying the file needs a writable descriptor; the handle itself stays read-only.
        OpenModeCase{"ReadOnlyCreateTruncatesThroughReadWrite", GENERIC_READ, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, false, 0, O_RDWR}),
    [](const testing::TestParamInfo<OpenModeCase>& info) { return info.param.name; });

// Without the close-on-exec flag, a program started while the file is open would inherit the
// descriptor and keep the file open after this process closes it.
TEST(PlatformCreateFile, DescriptorIsNotInheritedByChildPrograms) {
    ScratchDir dir;
    UniqueHandle file(CreateFileA(dir.file("a").c_str(), kReadWrite, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    const int descriptorFlags = fcntl(file->fd, F_GETFD);
    ASSERT_GE(descriptorFlags, 0);
    EXPECT_TRUE(descriptorFlags & FD_CLOEXEC);
}

TEST(PlatformCreateFile, NewFileIsReadableOnlyByItsOwner) {
    ScratchDir dir;
    const std::string path = dir.file("new");
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions together with the
    // setuid, setgid and sticky bits, so none of those may be set either.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST(PlatformCreateFile, CreateAlwaysEmptiesAnExistingFile) {
    ScratchDir dir;
    const std::string path = dir.file("old");
    WriteWholeFile(path, "previous run's data");
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_FLAG_NO_BUFFERING, nullptr));
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    // Read by path while the handle is still open: the old contents must be gone as soon as the
    // open returns, before anything is written.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// A share mode of 0 asks for exclusive use. The second open must fail at once with EWOULDBLOCK and
// not wait, even though it comes from the same process and only wants to read.
TEST(PlatformCreateFile, ExclusiveHandleLocksOutOthersUntilClosed) {
    ScratchDir dir;
    const std::string path = dir.file("locked");
    UniqueHandle first(CreateFileA(path.c_str(), kReadWrite, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(first.get(), INVALID_HANDLE_VALUE);
    DWORD writtenBytes = 0;
    ASSERT_TRUE(WriteFile(first.get(), "keep", 4, &writtenBytes, nullptr));

    // CREATE_ALWAYS is the harder case: emptying the file as part of the open would destroy its
    // data before the lock is tried, so the lock has to come first and the truncation after it.
    for (const DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS}) {
        // Cleared before each attempt, so that the error checked below can't be left over from the
        // one before.
        SetLastError(0);
        EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE)
            << "disposition " << disposition;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EWOULDBLOCK));
    }
    // A refused CREATE_ALWAYS must not have emptied the file under the first handle.
    EXPECT_EQ(ReadWholeFile(path), "keep");

    // Closing the first handle gives up the lock, and the same open that was refused above must
    // now succeed.
    first.reset();
    UniqueHandle second(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_NE(second.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
}

// A link in place of the file is refused with ELOOP, the error that open gives for a final
// symbolic link under O_NOFOLLOW. Following it with CREATE_ALWAYS would empty whatever file it
// points to.
TEST(PlatformCreateFile, RefusesSymbolicLinkAndLeavesItsTargetAlone) {
    ScratchDir dir;
    const std::string target = dir.file("target");
    const std::string link = dir.file("link");
    WriteWholeFile(target, "precious");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    for (const DWORD disposition : {CREATE_ALWAYS, OPEN_EXISTING}) {
        SetLastError(0);
        EXPECT_EQ(CreateFileA(link.c_str(), kReadWrite, 0, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE)
            << "disposition " << disposition;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ELOOP));
    }
    EXPECT_EQ(ReadWholeFile(target), "precious");
    // The link must still be there too: refusing it doesn't mean removing or replacing it.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"link", "target"}));
}

// An open that creates files and follows links would make the missing target, and "elsewhere"
// would then appear in the directory listing.
TEST(PlatformCreateFile, DanglingSymbolicLinkCreatesNothing) {
    ScratchDir dir;
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink(dir.file("elsewhere").c_str(), link.c_str()), 0);
    EXPECT_EQ(CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ELOOP));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"link"});
}

struct OpenFailureCase {
    const char* name;
    const char* relativePath; // nullptr passes a null name; "" an empty one
    DWORD access;
    DWORD disposition;
    int expectedError;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const OpenFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenFailures : public testing::TestWithParam<OpenFailureCase> {};

// A failed open must leave no trace. The directory holds just subdir beforehand and must hold just
// subdir afterwards, which catches a file created before the arguments were checked.
TEST_P(OpenFailures, FailsWithTheReasonAndCreatesNothing) {
    const OpenFailureCase& c = GetParam();
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("subdir").c_str(), 0700), 0);
    std::string path;
    // For the empty name the path stays empty, so the call really gets "" and not the scratch
    // directory's own path.
    if (c.relativePath != nullptr && c.relativePath[0] != '\0') path = dir.file(c.relativePath);
    const char* name = c.relativePath == nullptr ? nullptr : path.c_str();

    SetLastError(0);
    EXPECT_EQ(
        CreateFileA(name, c.access, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError))
        << SystemErrorText(GetLastError());
    EXPECT_EQ(dir.entries(), std::set<std::string>{"subdir"});
}

// Opening a directory for reading succeeds with the plain system call, so EISDIR in that row takes
// a check of its own; for writing the kernel itself gives that error. The last two rows name a
// file that could be created, so their EINVAL has to come before any file is made.
INSTANTIATE_TEST_SUITE_P(
    Platform, OpenFailures,
    testing::Values(
        OpenFailureCase{"NullName", nullptr, GENERIC_READ, OPEN_EXISTING, ENOENT},
        OpenFailureCase{"EmptyName", "", GENERIC_WRITE, CREATE_ALWAYS, ENOENT},
        OpenFailureCase{"MissingFile", "missing", GENERIC_READ, OPEN_EXISTING, ENOENT},
        OpenFailureCase{"MissingDirectory", "nowhere/file", GENERIC_WRITE, CREATE_ALWAYS, ENOENT},
        OpenFailureCase{"DirectoryForReading", "subdir", GENERIC_READ, OPEN_EXISTING, EISDIR},
        OpenFailureCase{"DirectoryForWriting", "subdir", GENERIC_WRITE, OPEN_EXISTING, EISDIR},
        OpenFailureCase{"NoAccess", "file", 0, CREATE_ALWAYS, EINVAL},
        OpenFailureCase{"UnknownDisposition", "file", GENERIC_WRITE, 1, EINVAL}),
    [](const testing::TestParamInfo<OpenFailureCase>& info) { return info.param.name; });

class PlatformCreateFileReadOnlyMount : public PrivateMountTest {};

// The file doesn't exist and can't be created, and the error must name the read-only file system
// as the cause. The listing afterwards confirms that the mount is still empty.
TEST_F(PlatformCreateFileReadOnlyMount, FailsWithReadOnlyFileSystem) {
    const std::string readOnly = MountTmpfs("ro", MS_RDONLY, "size=1m");
    ASSERT_FALSE(readOnly.empty());
    const std::string path = readOnly + "/test.dat";
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_FLAG_NO_BUFFERING, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EROFS));
    EXPECT_TRUE(ScratchDir::EntriesOf(readOnly).empty());
}

// The handle a failed open returns can be passed to CloseHandle; the call reports EBADF instead of
// closing anything.
TEST(PlatformCloseHandle, NullHandleIsRefused) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
}

TEST(PlatformCloseHandle, ReleasesTheDescriptor) {
    ScratchDir dir;
    // A bare handle, not a UniqueHandle, because the test closes it itself and an owner would
    // close it a second time.
    HANDLE file = CreateFileA(dir.file("f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Copied out now, since the object behind the handle may not be read once it is closed.
    const int fd = file->fd;
    EXPECT_TRUE(CloseHandle(file));
    // The kernel must no longer know the number. This holds as long as nothing else in the process
    // opens a descriptor in between, which could be given the same number.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(PlatformDeleteFile, RemovesTheFile) {
    ScratchDir dir;
    WriteWholeFile(dir.file("gone"), "x");
    EXPECT_TRUE(DeleteFileA(dir.file("gone").c_str()));
    EXPECT_TRUE(dir.entries().empty());
}

// Null and empty names count as missing files, and a directory is refused with EISDIR and left in
// place.
TEST(PlatformDeleteFile, FailuresSayWhy) {
    ScratchDir dir;
    ASSERT_EQ(mkdir(dir.file("subdir").c_str(), 0700), 0);
    const struct {
        const char* name;
        int expectedError;
    } cases[] = {{nullptr, ENOENT},
                 {"", ENOENT},
                 {"/nonexistent-varnel-dir/file", ENOENT},
                 {"subdir", EISDIR}};
    for (const auto& c : cases) {
        // Only a relative name is placed in the scratch directory; the empty and the absolute one
        // are passed on as they are. For the null case path stays empty and serves just as the
        // failure message.
        std::string path;
        if (c.name != nullptr)
            path = c.name[0] == '\0' || c.name[0] == '/' ? c.name : dir.file(c.name);
        SetLastError(0);
        EXPECT_FALSE(DeleteFileA(c.name == nullptr ? nullptr : path.c_str())) << path;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError)) << path;
    }
    EXPECT_EQ(dir.entries(), std::set<std::string>{"subdir"});
}

} // namespace
