// Moving the file position, across the 2 and 4 GiB marks.
#include "scratch_dir.h"

#include "platform/aligned_buffer.h"
#include "platform/file_api.h"
#include "platform/file_object.h"

#include <gtest/gtest.h>
#include <ostream>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

UniqueHandle OpenScratchFile(const ScratchDir& dir, DWORD flags) {
    return UniqueHandle(CreateFileA(dir.file("seek.dat").c_str(), kReadWrite, 0, nullptr,
                                    CREATE_ALWAYS, flags, nullptr));
}

std::int64_t PositionOf(HANDLE file) {
    return lseek(file->fd, 0, SEEK_CUR);
}

// Splits a 64-bit distance the way callers pass it.
struct Split {
    LONG low;
    LONG high;
};
Split SplitDistance(std::int64_t distance) {
    const auto bits = static_cast<std::uint64_t>(distance);
    return {static_cast<LONG>(static_cast<std::uint32_t>(bits)), static_cast<LONG>(bits >> 32)};
}

TEST(PlatformSetFilePointer, BlockBeyondFourGiBRoundTripsInASparseFile) {
    constexpr DWORD kBlockBytes = 64 * 1024;
    constexpr std::int64_t kOffsetBytes = 3 * kGiB + 64 * 1024;
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_FLAG_NO_BUFFERING);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
    AlignedBuffer block = AllocateAligned(kBlockBytes);
    AlignedBuffer readBack = AllocateAligned(kBlockBytes);
    for (DWORD i = 0; i < kBlockBytes; ++i)
        block[i] = static_cast<char>(i * 7 + 3);

    Split at = SplitDistance(kOffsetBytes);
    ASSERT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
              static_cast<DWORD>(kOffsetBytes));
    EXPECT_EQ(at.high, 0);
    DWORD movedBytes = 0;
    ASSERT_TRUE(WriteFile(file.get(), block.get(), kBlockBytes, &movedBytes, nullptr))
        << SystemErrorText(GetLastError());

    struct stat status {};
    ASSERT_EQ(fstat(file->fd, &status), 0);
    EXPECT_EQ(status.st_size, kOffsetBytes + kBlockBytes);
    EXPECT_LT(status.st_blocks * 512, 16 << 20) << "the gap was written out, not left sparse";

    at = SplitDistance(kOffsetBytes);
    ASSERT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
              static_cast<DWORD>(kOffsetBytes));
    ASSERT_TRUE(ReadFile(file.get(), readBack.get(), kBlockBytes, &movedBytes, nullptr));
    EXPECT_EQ(movedBytes, kBlockBytes);
    EXPECT_EQ(std::memcmp(block.get(), readBack.get(), kBlockBytes), 0);

    // The gap reads as zeros.
    at = SplitDistance(2 * kGiB);
    ASSERT_NE(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    ASSERT_TRUE(ReadFile(file.get(), readBack.get(), kBlockBytes, &movedBytes, nullptr));
    EXPECT_EQ(movedBytes, kBlockBytes);
    EXPECT_TRUE(std::all_of(readBack.get(), readBack.get() + kBlockBytes,
                            [](char byte) { return byte == 0; }));

    file.reset();
    EXPECT_TRUE(DeleteFileA(dir.file("seek.dat").c_str()));
    EXPECT_TRUE(dir.entries().empty());
}

struct MoveCase {
    const char* name;
    std::int64_t startBytes;
    std::int64_t distanceBytes;
    bool withHighPart; // without it only the sign-extended low part counts
    DWORD method;
    std::int64_t expectedBytes;
};
// The case name, so that test listings and ctest name the case the same on every build.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, LandWhereTheHalvesSay) {
    const MoveCase& c = GetParam();
    constexpr std::int64_t kFileSizeBytes = 5 * kGiB + 12345;
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(ftruncate(file->fd, kFileSizeBytes), 0);
    ASSERT_EQ(lseek(file->fd, c.startBytes, SEEK_SET), c.startBytes);

    Split distance = SplitDistance(c.distanceBytes);
    SetLastError(1234);
    const DWORD low = SetFilePointer(file.get(), distance.low,
                                     c.withHighPart ? &distance.high : nullptr, c.method);
    EXPECT_EQ(GetLastError(), 0u) << "success clears the error, so a low part of ~0 is legible";
    EXPECT_EQ(low, static_cast<DWORD>(c.expectedBytes));
    if (c.withHighPart) {
        EXPECT_EQ(distance.high, static_cast<LONG>(c.expectedBytes >> 32));
    }
    EXPECT_EQ(PositionOf(file.get()), c.expectedBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, Moves,
    testing::Values(
        MoveCase{"BeginPastTwoGiB", 0, 2 * kGiB + 8, true, FILE_BEGIN, 2 * kGiB + 8},
        MoveCase{"BeginPastFourGiB", 0, 4 * kGiB + 4096, true, FILE_BEGIN, 4 * kGiB + 4096},
        MoveCase{"LowPartAllOnes", 0, 4 * kGiB - 1, true, FILE_BEGIN, 4 * kGiB - 1},
        MoveCase{"CurrentBackwardsWithHighPart", 5 * kGiB, -3 * kGiB, true, FILE_CURRENT, 2 * kGiB},
        MoveCase{"CurrentBackwardsLowOnly", 3 * kGiB, -4096, false, FILE_CURRENT, 3 * kGiB - 4096},
        MoveCase{"EndBackwards", 0, -12345, true, FILE_END, 5 * kGiB},
        MoveCase{"EndToStart", 7, -(5 * kGiB + 12345), true, FILE_END, 0},
        MoveCase{"BeginLowOnlyUnderTwoGiB", 9, 2 * kGiB - 1, false, FILE_BEGIN, 2 * kGiB - 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(PlatformSetFilePointer, ReportsRefusedMovesAndStaysPut) {
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(lseek(file->fd, 4 * kGiB + 100, SEEK_SET), 4 * kGiB + 100);

    const struct {
        const char* name;
        LONG low;
        bool withHighPart;
        LONG high;
        DWORD method;
        int expectedError;
    } cases[] = {
        {"before the start", -1, true, -1, FILE_BEGIN, EINVAL},
        // Without a high part the low part is signed, not a position near 4 GiB.
        {"negative low part alone", -4096, false, 0, FILE_BEGIN, EINVAL},
        {"unknown method", 0, true, 0, 3, EINVAL},
        // Without a high part the caller could not learn a position past 4 GiB.
        {"past 4 GiB without high part", 8, false, 0, FILE_CURRENT, EOVERFLOW},
    };
    for (const auto& c : cases) {
        LONG high = c.high;
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(file.get(), c.low, c.withHighPart ? &high : nullptr, c.method),
                  INVALID_SET_FILE_POINTER)
            << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError)) << c.name;
        EXPECT_EQ(PositionOf(file.get()), 4 * kGiB + 100) << c.name;
    }

    SetLastError(0);
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(nullptr, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
}

} // namespace
