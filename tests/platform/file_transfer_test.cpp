// Reading and writing whole counts, through the cache and around it, and a full disk.
#include "private_mount.h"
#include "scratch_dir.h"

#include "platform/aligned_buffer.h"
#include "platform/file_api.h"

#include <gtest/gtest.h>
#include <ostream>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <numeric>

namespace {

// Writes and reads blocks through cached and unbuffered handles and checks both the reported
// counts and the bytes. Blocks are filled by FillPattern and compared with memcmp after they come
// back, usually through a second handle opened once the first is closed. Reads that meet the end
// of the file must succeed with a short count, while unsuitable handles and a full disk must fail
// with an errno value as the last error. The full-disk test writes to a small tmpfs of its own.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kPageBytes = 4096;

// Distinct bytes everywhere, so a block read back from the wrong place shows.
void FillPattern(char* block, std::size_t sizeBytes, unsigned seed) {
    // The factor 131 alone would repeat every 256 bytes and make all pages alike, so each page is
    // also shifted by 7. With seed 1, the first page begins with 1 and the second with 8.
    for (std::size_t i = 0; i < sizeBytes; ++i)
        block[i] = static_cast<char>((i * 131u + i / 4096u * 7u + seed) & 0xFF);
}

// Always asks for share mode 0. A failed opening comes back as INVALID_HANDLE_VALUE, which callers
// check before relying on the handle.
UniqueHandle Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    return UniqueHandle(CreateFileA(path.c_str(), access, 0, nullptr, disposition, flags, nullptr));
}

// Writing and reading have separate flags, so a file can be written through the cache and read
// around it.
struct TransferCase {
    const char* name;
    DWORD writeFlags;
    DWORD readFlags;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const TransferCase& c, std::ostream* out) {
    *out << c.name;
}

class Transfers : public testing::TestWithParam<TransferCase> {};

// Uses one handle for writing and a new one for reading, so the second starts at position 0 and
// has flags of its own.
TEST_P(Transfers, WhatIsWrittenReadsBackWhole) {
    const TransferCase& c = GetParam();
    // 4 MiB is a whole number of pages, as an unbuffered transfer of this size needs.
    constexpr DWORD kSizeBytes = 4u << 20;
    ScratchDir dir;
    const std::string path = dir.file("roundtrip.dat");
    AlignedBuffer written = AllocateAligned(kSizeBytes);
    AlignedBuffer read = AllocateAligned(kSizeBytes);
    ASSERT_TRUE(written && read);
    FillPattern(written.get(), kSizeBytes, 1);

    {
        // The inner scope closes this handle before the size is checked and the file is opened
        // again.
        UniqueHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS, c.writeFlags);
        ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
        DWORD writtenBytes = 0;
        ASSERT_TRUE(WriteFile(file.get(), written.get(), kSizeBytes, &writtenBytes, nullptr))
            << SystemErrorText(GetLastError());
        EXPECT_EQ(writtenBytes, kSizeBytes);
        EXPECT_TRUE(FlushFileBuffers(file.get()));
    }
    EXPECT_EQ(std::filesystem::file_size(path), kSizeBytes);

    {
        UniqueHandle file = Open(path, GENERIC_READ, OPEN_EXISTING, c.readFlags);
        ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
        // Cleared first, so a match can only come from bytes this read delivered.
        std::memset(read.get(), 0, kSizeBytes);
        DWORD readBytes = 0;
        ASSERT_TRUE(ReadFile(file.get(), read.get(), kSizeBytes, &readBytes, nullptr))
            << SystemErrorText(GetLastError());
        EXPECT_EQ(readBytes, kSizeBytes);
        EXPECT_EQ(std::memcmp(written.get(), read.get(), kSizeBytes), 0);
    }
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_TRUE(dir.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, Transfers,
    testing::Values(TransferCase{"Direct", FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN,
                                 FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN},
                    TransferCase{"Cached", FILE_ATTRIBUTE_TEMPORARY, FILE_FLAG_RANDOM_ACCESS},
                    TransferCase{"CachedWriteDirectRead", FILE_ATTRIBUTE_NORMAL,
                                 FILE_FLAG_NO_BUFFERING}),
    [](const testing::TestParamInfo<TransferCase>& info) { return info.param.name; });

// fileSizeBytes may be at most 16 pages, the size of the block the file is written from.
struct EndOfFileCase {
    const char* name;
    DWORD readFlags;
    DWORD fileSizeBytes;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const EndOfFileCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadsAtEndOfFile : public testing::TestWithParam<EndOfFileCase> {};

// Asks for more than the file holds, twice. For 3 pages and 100 bytes the first read must report
// 12388 of the 65536 requested, and the second 0.
TEST_P(ReadsAtEndOfFile, SucceedWithWhatIsLeft) {
    const EndOfFileCase& c = GetParam();
    // Larger than every file in the table, yet a whole number of pages, so the request itself is
    // also valid for unbuffered handles.
    constexpr DWORD kRequestBytes = 16 * kPageBytes;
    ScratchDir dir;
    const std::string path = dir.file("short.dat");
    AlignedBuffer block = AllocateAligned(kRequestBytes);
    ASSERT_TRUE(block);
    FillPattern(block.get(), kRequestBytes, 2);
    {
        // The file is written through the cache whatever the case reads with, because a size such
        // as 12388 is no whole number of pages.
        UniqueHandle file = Open(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
        DWORD writtenBytes = 0;
        ASSERT_TRUE(WriteFile(file.get(), block.get(), c.fileSizeBytes, &writtenBytes, nullptr));
    }

    UniqueHandle file = Open(path, GENERIC_READ, OPEN_EXISTING, c.readFlags);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    AlignedBuffer readBack = AllocateAligned(kRequestBytes);
    DWORD readBytes = 12345;
    EXPECT_TRUE(ReadFile(file.get(), readBack.get(), kRequestBytes, &readBytes, nullptr))
        << SystemErrorText(GetLastError());
    EXPECT_EQ(readBytes, c.fileSizeBytes);
    EXPECT_EQ(std::memcmp(block.get(), readBack.get(), c.fileSizeBytes), 0);

    // Already at the end: nothing more, and still no error.
    readBytes = 12345;
    // In the DirectOddSize case the position is now 12388, not a page boundary, and the unbuffered
    // read must still succeed with 0 bytes.
    EXPECT_TRUE(ReadFile(file.get(), readBack.get(), kRequestBytes, &readBytes, nullptr))
        << SystemErrorText(GetLastError());
    EXPECT_EQ(readBytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ReadsAtEndOfFile,
    testing::Values(EndOfFileCase{"CachedOddSize", FILE_ATTRIBUTE_NORMAL, 3 * kPageBytes + 100},
                    EndOfFileCase{"DirectWholePages", FILE_FLAG_NO_BUFFERING, 3 * kPageBytes},
                    EndOfFileCase{"DirectOddSize", FILE_FLAG_NO_BUFFERING, 3 * kPageBytes + 100},
                    EndOfFileCase{"EmptyFile", FILE_FLAG_NO_BUFFERING, 0}),
    [](const testing::TestParamInfo<EndOfFileCase>& info) { return info.param.name; });

// The first opening creates the file, and the later write-only one relies on finding it there.
TEST(PlatformFileTransfer, RefusesHandlesThatCannotDoIt) {
    ScratchDir dir;
    const std::string path = dir.file("f");
    UniqueHandle readOnly = Open(path, GENERIC_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(readOnly.get(), INVALID_HANDLE_VALUE);
    char byte = 'x';
    // Starts at 7 so that the check for 0 shows that a failed call resets the count.
    DWORD movedBytes = 7;

    SetLastError(0);
    EXPECT_FALSE(WriteFile(readOnly.get(), &byte, 1, &movedBytes, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    EXPECT_EQ(movedBytes, 0u);
    // Closed before the same path is opened again, since share mode 0 asks for sole use of the
    // file.
    readOnly.reset();

    UniqueHandle writeOnly = Open(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(writeOnly.get(), INVALID_HANDLE_VALUE);
    movedBytes = 7;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(writeOnly.get(), &byte, 1, &movedBytes, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    EXPECT_EQ(movedBytes, 0u);

    // Any non-null pointer will do here: the last argument must be null, and a call that passes
    // one is refused with EINVAL.
    int overlapped = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(writeOnly.get(), &byte, 1, &movedBytes, &overlapped));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));

    // The unary plus turns each lambda into a plain function pointer. They then share one type,
    // which the braced list needs for the loop to compile.
    for (const auto& transfer :
         {+[](char*b, DWORD*n) { return WriteFile(nullptr, b, 1, n, nullptr); },
          +[](char*b, DWORD*n) { return ReadFile(nullptr, b, 1, n, nullptr); },
          +[](char*, DWORD*) { return FlushFileBuffers(nullptr); }}) {
        SetLastError(0);
        EXPECT_FALSE(transfer(&byte, &movedBytes));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
    }
    // Still empty, so none of the refused writes reached the file.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

struct FullDiskCase {
    const char* name;
    DWORD flags;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const FullDiskCase& c, std::ostream* out) {
    *out << c.name;
}

// PrivateMountTest supplies the fixture and WithParamInterface adds GetParam, the combination
// GoogleTest needs when the fixture is not parameterised itself.
class PlatformFullDisk : public PrivateMountTest,
                         public testing::WithParamInterface<FullDiskCase> {};

// Writes 4 MiB to a 2 MiB disk in one call. It must fail with ENOSPC and still report how much was
// stored.
TEST_P(PlatformFullDisk, WriteFailsWithNoSpaceAfterWritingWhatFits) {
    // Has to agree with the size=2m mount option below, as it is the upper bound for the count.
    constexpr DWORD kDiskBytes = 2u << 20;
    constexpr DWORD kWriteBytes = 4u << 20;
    const std::string disk = MountTmpfs("small", 0, "size=2m");
    ASSERT_FALSE(disk.empty());
    const std::string path = disk + "/test.dat";
    AlignedBuffer block = AllocateAligned(kWriteBytes);
    ASSERT_TRUE(block);
    FillPattern(block.get(), kWriteBytes, 3);

    UniqueHandle file = Open(path, kReadWrite, CREATE_ALWAYS, GetParam().flags);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
    DWORD writtenBytes = 0;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(file.get(), block.get(), kWriteBytes, &writtenBytes, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOSPC)) << SystemErrorText(GetLastError());
    EXPECT_GT(writtenBytes, 0u);
    EXPECT_LE(writtenBytes, kDiskBytes);
    // The count must equal the file's size, so after a failure a caller can tell exactly how much
    // arrived.
    EXPECT_EQ(std::filesystem::file_size(path), writtenBytes);

    // The handle is closed before deletion, and the mount must then be empty.
    file.reset();
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_TRUE(ScratchDir::EntriesOf(disk).empty());
}

INSTANTIATE_TEST_SUITE_P(Platform, PlatformFullDisk,
                         testing::Values(FullDiskCase{"Cached", FILE_ATTRIBUTE_NORMAL},
                                         FullDiskCase{"Direct", FILE_FLAG_NO_BUFFERING}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) {
                             return info.param.name;
                         });

} // namespace
