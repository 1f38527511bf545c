// Leftover test files: only Varnel's names, the user's own regular files that no run marks as
// live, are found; a removal never takes a file a run has marked, and says why it failed.
#include "platform/file_api.h"
#include "platform/leftover_files.h"
#include "private_mount.h"
#include "scratch_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fills scratch folders with real files, scans them with FindLeftoverFiles and passes the results
// to RemoveLeftoverFile. Scan and removal are separate steps, so some tests mark or replace the
// file in between and expect the removal to look again instead of relying on the scan. A held
// LiveFileMark keeps a file out of the scan, and releasing it lets the file be found. Names come
// from GetTempFileNameA where a genuine one matters, and are written by hand for the near misses.
constexpr char kPrefix[] = "VRN";

// The temporary stream closes at the end of its statement, so the file has its full size before
// anything scans it. chmod sets the mode exactly, whatever the umask left.
void WriteFile(const std::string& path, std::size_t sizeBytes) {
    std::ofstream(path) << std::string(sizeBytes, 'x');
    chmod(path.c_str(), 0600);
}

// Keeps what follows the last slash: "/tmp/d/VRNa1B2c3.tmp" gives "VRNa1B2c3.tmp". A path without
// a slash comes back whole, since npos + 1 wraps round to 0.
std::vector<std::string> NamesOf(const std::vector<LeftoverFile>& files) {
    std::vector<std::string> names;
    for (const LeftoverFile& file : files)
        names.push_back(file.path.substr(file.path.rfind('/') + 1));
    return names;
}

struct EntryCase {
    const char* name;
    const char* kind; // file, symlink, directory, fifo, foreign (another user's file)
    bool found;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name << " " << c.kind;
}

class LeftoverEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(LeftoverEntry, IsFoundOnlyWhenItIsVarnelsOwnRegularFile) {
    const EntryCase& c = GetParam();
    ScratchDir dir;
    // The link's target lies outside the scanned folder, so it can neither be reported itself nor
    // upset the count of entries there.
    ScratchDir elsewhere;
    const std::string path = dir.file(c.name);
    const std::string target = elsewhere.file("target");
    WriteFile(target, 100);
    const std::string kind = c.kind;
    if (kind == "file") WriteFile(path, 100);
    if (kind == "symlink") {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    if (kind == "directory") {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    if (kind == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == "foreign") {
        WriteFile(path, 100);
        // Any user other than the current one will do; giving a file away needs root.
        ASSERT_EQ(chown(path.c_str(), geteuid() + 1, getegid()), 0);
    }

    const std::vector<LeftoverFile> found = FindLeftoverFiles(dir.path(), kPrefix);
    EXPECT_EQ(NamesOf(found),
              c.found ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    for (const LeftoverFile& file : found)
        EXPECT_EQ(RemoveLeftoverFile(file), LeftoverRemoval::Removed);
    // The folder holds a single entry, so it ends up empty exactly when that entry was found and
    // removed.
    EXPECT_EQ(dir.entries().empty(), c.found) << "only what was found is removed";
    EXPECT_TRUE(std::ifstream(target).good()) << "a link's target is never touched";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LeftoverEntry,
    testing::Values(
        EntryCase{"VRNa1B2c3.tmp", "file", true},
        EntryCase{"VRNa1B2c.tmp", "file", false},   // one character short
        EntryCase{"VRNa1B2c3d.tmp", "file", false}, // one too many
        EntryCase{"VRNa1-2c3.tmp", "file", false},  // not a name mkostemps makes
        EntryCase{"VRNa1_2c3.tmp", "file", false},  // nor with any punctuation
        EntryCase{"VRNa1.2c3.tmp", "file", false}, EntryCase{"VRNa1~2c3.tmp", "file", false},
        EntryCase{"VRNa1+2c3.tmp", "file", false}, EntryCase{"VRNa1 2c3.tmp", "file", false},
        EntryCase{"XYZa1B2c3.tmp", "file", false},  // another prefix
        EntryCase{"VRNa1B2c3.tmpx", "file", false}, // another suffix
        EntryCase{".VRNa1B2c.tmp", "file", false},  // hidden
        EntryCase{"VRNa1B2c3.tmp", "symlink", false},
        EntryCase{"VRNa1B2c3.tmp", "directory", false}, EntryCase{"VRNa1B2c3.tmp", "fifo", false},
        EntryCase{"VRNa1B2c3.tmp", "foreign", false}),
    [](const testing::TestParamInfo<EntryCase>& info) {
        // The index keeps the names apart, as many cases share a kind, for example "0_file" and
        // "12_symlink". The file names themselves hold characters that a test name may not.
        return std::to_string(info.index) + "_" + info.param.kind;
    });

TEST(LeftoverFiles, FindsNewTempFilesWithTheirSizesAndNotTheLiveOne) {
    ScratchDir dir;
    char live[MAX_PATH + 1] = {};
    char left[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempFileNameA(dir.path().c_str(), kPrefix, 0, live), 0u);
    ASSERT_NE(GetTempFileNameA(dir.path().c_str(), kPrefix, 0, left), 0u);
    WriteFile(left, 5000);
    // Only live is marked. The other file was made in the same way, so the mark is what makes the
    // scan treat them differently.
    const LiveFileMark mark = MarkFileLive(live);
    ASSERT_TRUE(mark.Held()) << SystemErrorText(GetLastError());

    // The added slash must not show up doubled in the result, which is compared with the name
    // GetTempFileNameA gave.
    const std::vector<LeftoverFile> found = FindLeftoverFiles(dir.path() + "/", kPrefix);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, std::string(left));
    EXPECT_EQ(found[0].sizeBytes, 5000);
    EXPECT_EQ(RemoveLeftoverFile(found[0]), LeftoverRemoval::Removed);
    // The scan passed this file over, so the test deletes it itself; the mark is not expected to
    // stop a plain deletion.
    DeleteFileA(live);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(LeftoverFiles, ReleasedMarkMakesTheFileALeftover) {
    ScratchDir dir;
    char name[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempFileNameA(dir.path().c_str(), kPrefix, 0, name), 0u);
    LiveFileMark mark = MarkFileLive(name);
    ASSERT_TRUE(mark.Held());
    EXPECT_TRUE(FindLeftoverFiles(dir.path(), kPrefix).empty());
    // A phase's own lock on the file does not contend with the mark, in the same process too.
    {
        // Share mode 0 asks for sole use of the file, the request most likely to clash with the
        // mark. Closing the handle matters too: POSIX record locks vanish when a process closes
        // any descriptor of the file, so a mark of that kind would be lost at the end of this
        // block.
        const UniqueHandle phase(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_NE(phase.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
    }
    EXPECT_TRUE(FindLeftoverFiles(dir.path(), kPrefix).empty())
        << "the phase's closing its handle leaves the mark in place";
    mark.Release();
    const std::vector<LeftoverFile> found = FindLeftoverFiles(dir.path(), kPrefix);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(RemoveLeftoverFile(found[0]), LeftoverRemoval::Removed);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(LeftoverFiles, FileMarkedAfterTheScanIsNotRemoved) {
    ScratchDir dir;
    char name[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempFileNameA(dir.path().c_str(), kPrefix, 0, name), 0u);
    const std::vector<LeftoverFile> found = FindLeftoverFiles(dir.path(), kPrefix);
    ASSERT_EQ(found.size(), 1u);
    // Marked only after the scan has reported the file, so the removal must check for a mark
    // itself. The answer is Live and not Failed, which lets a caller tell a file in use from an
    // error.
    const LiveFileMark mark = MarkFileLive(name);
    ASSERT_TRUE(mark.Held());
    EXPECT_EQ(RemoveLeftoverFile(found[0]), LeftoverRemoval::Live);
    // Cuts the folder and the slash after it from the full path, leaving the bare name that
    // entries() lists.
    EXPECT_EQ(dir.entries(),
              std::set<std::string>{std::string(name).substr(dir.path().size() + 1)});
    DeleteFileA(name);
}

TEST(LeftoverFiles, FileReplacedAfterTheScanIsNotRemoved) {
    ScratchDir dir;
    const std::string path = dir.file("VRNabc123.tmp");
    WriteFile(path, 10);
    const std::vector<LeftoverFile> found = FindLeftoverFiles(dir.path(), kPrefix);
    ASSERT_EQ(found.size(), 1u);
    // The first file lives on under another name, so that the new one cannot reuse its inode.
    ASSERT_EQ(rename(path.c_str(), dir.file("kept").c_str()), 0);
    WriteFile(dir.file("other"), 10);
    ASSERT_EQ(rename(dir.file("other").c_str(), path.c_str()), 0);
    // The new file has the scanned name and the same size of 10 bytes, so neither gives the
    // exchange away; the removal has to recognise the file itself.
    EXPECT_EQ(RemoveLeftoverFile(found[0]), LeftoverRemoval::Failed);
    EXPECT_TRUE(std::ifstream(path).good());
}

TEST(LeftoverFiles, MarkOfAFileRemovedMeanwhileIsNotHeld) {
    ScratchDir dir;
    // The file was never made, which looks the same as one deleted just before the call. The mark
    // must not create it, and the reason is left in the last error.
    const LiveFileMark mark = MarkFileLive(dir.file("VRNgone00.tmp").c_str());
    EXPECT_FALSE(mark.Held());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

TEST(LeftoverFiles, MissingFolderHasNone) {
    // A folder that cannot be read gives an empty list, so callers need no separate check for it.
    EXPECT_TRUE(FindLeftoverFiles("/nonexistent/varnel", kPrefix).empty());
}

class LeftoverOnReadOnlyDisk : public PrivateMountTest {};

TEST_F(LeftoverOnReadOnlyDisk, RemovalFailsWithTheSystemsReason) {
    // Mounted writable at first, because the file has to be put there before the remount makes the
    // disk read-only.
    const std::string point = MountTmpfs("disk", 0, "size=1m");
    ASSERT_FALSE(point.empty());
    WriteFile(point + "/VRNabc123.tmp", 10);
    ASSERT_EQ(mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    const std::vector<LeftoverFile> found = FindLeftoverFiles(point, kPrefix);
    // Scanning only reads, so the file is still found; it is the removal that meets the read-only
    // disk.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(RemoveLeftoverFile(found[0]), LeftoverRemoval::Failed);
    // Read directly after the removal, before another call can replace the error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EROFS));
    EXPECT_TRUE(std::ifstream(point + "/VRNabc123.tmp").good());
}

// Local file systems keep the two kinds of lock apart; network ones turn flock into record locks
// on the server, where a run's own mark would stop its phases.
TEST(LeftoverFiles, NetworkFileSystemsTakeNoMark) {
    const std::pair<long, bool> cases[] = {
        {0xEF53, true},                         // ext2/3/4
        {0x01021994, true},                     // tmpfs
        {0x9123683E, true},                     // btrfs
        {0x58465342, true},                     // xfs
        {0x6969, false},                        // nfs
        {0x517B, false},                        // smb
        {static_cast<long>(0xFF534D42), false}, // cifs
        {static_cast<long>(0xFE534D42), false}, // smb2
    };
    for (const auto& [magic, apart] : cases)
        EXPECT_EQ(RecordLocksStayApartFromFlock(magic), apart) << std::hex << magic;
}

} // namespace
