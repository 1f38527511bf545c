// Moving the file position, across the 2 and 4 GiB marks.
#include "scratch_dir.h"

#include "platform/aligned_buffer.h"
#include "platform/file_api.h"
#include "platform/file_object.h"

#include <gtest/gtest.h>
#include <ostream>

#include <ostream>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves file positions on real scratch files and checks that a handle keeps its own 64-bit
// position, apart from the offset of its descriptor. Each test opens seek.dat in a fresh
// directory, places the handle through SetFilePointer or by setting the field, and then checks the
// returned low half, the high half, the last error and the stored position. Distances are cut in
// two by SplitDistance because the call takes them as halves. Three tables of cases cover moves
// with known results, transfers from a given position, and moves judged against lseek.
// Multi-gigabyte files come from ftruncate or one distant write, so little data is written.
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// The cast comes before the shift so that products are 64-bit: 5 * kGiB is 5368709120, more than a
// 32-bit int holds.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

// CREATE_ALWAYS makes the file start empty, and the flags choose between cached and unbuffered
// access. The result is not checked here, so callers compare it with INVALID_HANDLE_VALUE before
// use. They declare the ScratchDir first, so the handle is destroyed before the directory.
UniqueHandle OpenScratchFile(const ScratchDir& dir, DWORD flags) {
    return UniqueHandle(CreateFileA(dir.file("seek.dat").c_str(), kReadWrite, 0, nullptr,
                                    CREATE_ALWAYS, flags, nullptr));
}

// The position the next transfer uses: the handle's own, not the descriptor's.
std::int64_t PositionOf(HANDLE file) {
    return file->positionBytes;
}

// Bypasses SetFilePointer, so a starting position does not depend on the call being tested.
void PlaceAt(HANDLE file, std::int64_t positionBytes) {
    file->positionBytes = positionBytes;
}

// Splits a 64-bit distance the way callers pass it.
struct Split {
    LONG low;
    LONG high;
};
// Works on the unsigned bits, so the halves join up again exactly. For -4096 the low half is -4096
// and the high half -1. For 3 GiB the low half is 0xC0000000, negative as a LONG, and the high
// half 0: a negative low half alone does not mean a backward distance.
Split SplitDistance(std::int64_t distance) {
    const auto bits = static_cast<std::uint64_t>(distance);
    return {static_cast<LONG>(static_cast<std::uint32_t>(bits)), static_cast<LONG>(bits >> 32)};
}

TEST(PlatformSetFilePointer, BlockBeyondFourGiBRoundTripsInASparseFile) {
    constexpr DWORD kBlockBytes = 64 * 1024;
    // 3221291008 lies above 2 GiB, where the low half turns negative as a LONG, yet below 4 GiB,
    // so the high half stays 0. It is a multiple of 64 KiB, which suits the alignment unbuffered
    // transfers need.
    constexpr std::int64_t kOffsetBytes = 3 * kGiB + 64 * 1024;
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_FLAG_NO_BUFFERING);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE) << SystemErrorText(GetLastError());
    // The handle is unbuffered, and such transfers need aligned memory as well as aligned offsets
    // and sizes, so a plain array will not do.
    AlignedBuffer block = AllocateAligned(kBlockBytes);
    AlignedBuffer readBack = AllocateAligned(kBlockBytes);
    // Steps of 7 pass through all 256 byte values before repeating, so the block cannot be taken
    // for the zeros of the gap.
    for (DWORD i = 0; i < kBlockBytes; ++i)
        block[i] = static_cast<char>(i * 7 + 3);

    Split at = SplitDistance(kOffsetBytes);
    ASSERT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
              static_cast<DWORD>(kOffsetBytes));
    EXPECT_EQ(at.high, 0);
    DWORD movedBytes = 0;
    ASSERT_TRUE(WriteFile(file.get(), block.get(), kBlockBytes, &movedBytes, nullptr))
        << SystemErrorText(GetLastError());

    // Asks the descriptor directly, so the size does not rest on the API under test.
    struct stat status {};
    ASSERT_EQ(fstat(file->fd, &status), 0);
    EXPECT_EQ(status.st_size, kOffsetBytes + kBlockBytes);
    // st_blocks counts units of 512 bytes. The 16 MiB limit leaves ample room above the 64 KiB
    // written and is still far below the 3 GiB gap.
    EXPECT_LT(status.st_blocks * 512, 16 << 20) << "the gap was written out, not left sparse";

    // Split afresh because SetFilePointer stores the new high half in at.high. The move itself is
    // needed because the write left the position behind the block.
    at = SplitDistance(kOffsetBytes);
    ASSERT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
              static_cast<DWORD>(kOffsetBytes));
    ASSERT_TRUE(ReadFile(file.get(), readBack.get(), kBlockBytes, &movedBytes, nullptr));
    EXPECT_EQ(movedBytes, kBlockBytes);
    EXPECT_EQ(std::memcmp(block.get(), readBack.get(), kBlockBytes), 0);

    // The gap reads as zeros.
    at = SplitDistance(2 * kGiB);
    // 2 GiB lies inside the gap. Its low half is 0x80000000, which differs from
    // INVALID_SET_FILE_POINTER, so the return value alone is enough to tell success here.
    ASSERT_NE(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    ASSERT_TRUE(ReadFile(file.get(), readBack.get(), kBlockBytes, &movedBytes, nullptr));
    EXPECT_EQ(movedBytes, kBlockBytes);
    // The buffer held the pattern from the previous read, so zeros can only have come from this
    // one.
    EXPECT_TRUE(std::all_of(readBack.get(), readBack.get() + kBlockBytes,
                            [](char byte) { return byte == 0; }));

    // The handle is closed before the file is deleted, and the directory must then hold nothing at
    // all.
    file.reset();
    EXPECT_TRUE(DeleteFileA(dir.file("seek.dat").c_str()));
    EXPECT_TRUE(dir.entries().empty());
}

// One move and where it must end. When withHighPart is false the high half is dropped, so
// distanceBytes has to fit a signed 32-bit value for expectedBytes to follow from it.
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

// Places the handle at the start position, makes one move and checks every channel the result
// comes back through: the return value, the high half, the last error and the stored position.
TEST_P(Moves, LandWhereTheHalvesSay) {
    const MoveCase& c = GetParam();
    // Moves from the end count from this size, so the FILE_END rows depend on it: -12345 lands on
    // exactly 5 GiB, and the full negative size lands on 0.
    constexpr std::int64_t kFileSizeBytes = 5 * kGiB + 12345;
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(ftruncate(file->fd, kFileSizeBytes), 0);
    PlaceAt(file.get(), c.startBytes);

    Split distance = SplitDistance(c.distanceBytes);
    // A leftover error is planted so that a 0 afterwards proves the call cleared it. In the
    // LowPartAllOnes row the call returns 0xFFFFFFFF, the same value as INVALID_SET_FILE_POINTER,
    // and only the error tells the two apart.
    SetLastError(1234);
    const DWORD low = SetFilePointer(file.get(), distance.low,
                                     c.withHighPart ? &distance.high : nullptr, c.method);
    EXPECT_EQ(GetLastError(), 0u) << "success clears the error, so a low part of ~0 is legible";
    EXPECT_EQ(low, static_cast<DWORD>(c.expectedBytes));
    // The high half is both input and output. Going from 5 GiB by -3 GiB passes -1 in and must get
    // 0 back, since the new position is 2 GiB.
    if (c.withHighPart) {
        EXPECT_EQ(distance.high, static_cast<LONG>(c.expectedBytes >> 32));
    }
    EXPECT_EQ(PositionOf(file.get()), c.expectedBytes);
}

// The lambda gives each case its own name in place of an index. GoogleTest requires these names to
// be unique within the suite and made of letters, digits and underscores.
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

// Every refused move must return INVALID_SET_FILE_POINTER, set the expected error and leave the
// position where it was.
TEST(PlatformSetFilePointer, ReportsRefusedMovesAndStaysPut) {
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    // Starting above 4 GiB serves the last row: 8 bytes further is 4 GiB + 108, whose low half,
    // 108, would mislead a caller who passed no high part.
    PlaceAt(file.get(), 4 * kGiB + 100);

    // The halves are written out instead of split, so a row can hold a low half with no matching
    // high half. In the first row -1 and -1 join to the 64-bit distance -1.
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
        // The rows are const and the call takes the high half by pointer, so it gets a copy.
        LONG high = c.high;
        // Cleared for each row, so an error left by the row before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(file.get(), c.low, c.withHighPart ? &high : nullptr, c.method),
                  INVALID_SET_FILE_POINTER)
            << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.expectedError)) << c.name;
        EXPECT_EQ(PositionOf(file.get()), 4 * kGiB + 100) << c.name;
    }

    // A null handle is refused with an error code like any other bad handle.
    SetLastError(0);
    LONG high = 0;
    EXPECT_EQ(SetFilePointer(nullptr, 0, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBADF));
}

// Transfers move the handle's position by what they moved, wherever the descriptor's own offset
// is: each test first puts the descriptor somewhere else, so a plain read or write would show.
enum class Transfer { Write, Read };

// One transfer and its outcome. expectedMovedBytes falls below countBytes when a read meets the
// end of the file: from 4096 in a file of 6000 bytes, a request for 4096 moves 1904. countBytes
// must not exceed the 8192-byte buffers of the test.
struct PositionCase {
    const char* name;
    std::int64_t fileSizeBytes;
    std::int64_t startBytes;
    Transfer transfer;
    DWORD countBytes;
    DWORD expectedMovedBytes;
    std::int64_t expectedFileSizeBytes;
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const PositionCase& c, std::ostream* out) {
    *out << c.name;
}

class Positions : public testing::TestWithParam<PositionCase> {};

// Prepares and checks the file with pwrite and pread, which take an explicit offset and use
// neither the handle's position nor the descriptor's. Only the transfer in the middle depends on
// the position being tested.
TEST_P(Positions, TransfersHappenAtTheHandlesPositionAndAdvanceIt) {
    const PositionCase& c = GetParam();
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    const int fd = file->fd;
    ASSERT_EQ(ftruncate(fd, c.fileSizeBytes), 0);
    // The file's bytes where the transfer happens, told apart from any other place.
    char existing[8192];
    for (std::size_t i = 0; i < sizeof existing; ++i)
        existing[i] = static_cast<char>(i * 13 + 5);
    // Fills only what exists between the start and the end of the file, up to one buffer, so the
    // file does not grow. A start of 12288 in 4096 bytes gives -8192, raised to 0; 64 KiB left
    // after 2 GiB is cut to 8192.
    const std::int64_t filledBytes = std::min<std::int64_t>(
        sizeof existing, std::max<std::int64_t>(c.fileSizeBytes - c.startBytes, 0));
    ASSERT_EQ(pwrite(fd, existing, static_cast<std::size_t>(filledBytes), c.startBytes),
              filledBytes);
    // No case starts at 777, so a transfer that used the descriptor's offset would touch the wrong
    // bytes.
    ASSERT_EQ(lseek(fd, 777, SEEK_SET), 777);

    Split at = SplitDistance(c.startBytes);
    ASSERT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
              static_cast<DWORD>(c.startBytes));
    char block[8192];
    // No case expects 12345, so the count must be set by the call even when nothing is moved.
    DWORD movedBytes = 12345;
    if (c.transfer == Transfer::Write) {
        // A different pattern from the one already in the file, so a write that never reached its
        // place is noticed.
        for (std::size_t i = 0; i < sizeof block; ++i)
            block[i] = static_cast<char>(i * 3 + 1);
        ASSERT_TRUE(WriteFile(file.get(), block, c.countBytes, &movedBytes, nullptr))
            << SystemErrorText(GetLastError());
        char stored[8192];
        ASSERT_EQ(pread(fd, stored, c.countBytes, c.startBytes),
                  static_cast<ssize_t>(c.countBytes));
        EXPECT_EQ(std::memcmp(stored, block, c.countBytes), 0) << "written somewhere else";
    } else {
        std::memset(block, 0, sizeof block);
        ASSERT_TRUE(ReadFile(file.get(), block, c.countBytes, &movedBytes, nullptr))
            << SystemErrorText(GetLastError());
        // Compares only the bytes reported as moved. With a count of 0 this passes by itself, and
        // the count check below decides the case.
        EXPECT_EQ(std::memcmp(block, existing, movedBytes), 0) << "read from somewhere else";
    }
    EXPECT_EQ(movedBytes, c.expectedMovedBytes);
    EXPECT_EQ(PositionOf(file.get()), c.startBytes + c.expectedMovedBytes);

    // A move of 0 from the current position is how a caller asks where it is. After the write past
    // 4 GiB the answer is 4 GiB + 8192, returned as low half 8192 and high half 1.
    LONG high = 0;
    SetLastError(1234);
    EXPECT_EQ(SetFilePointer(file.get(), 0, &high, FILE_CURRENT),
              static_cast<DWORD>(c.startBytes + c.expectedMovedBytes));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(high, static_cast<LONG>((c.startBytes + c.expectedMovedBytes) >> 32));
    struct stat status {};
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(status.st_size, c.expectedFileSizeBytes);
}

// The gap row writes 4096 bytes at 12288 into a file of 4096, so the size becomes 16384 with 8192
// unwritten bytes between. Reads leave the size as it was.
INSTANTIATE_TEST_SUITE_P(
    Platform, Positions,
    testing::Values(
        PositionCase{"WriteAtTheStart", 0, 0, Transfer::Write, 4096, 4096, 4096},
        PositionCase{"WriteInside", 16384, 4096, Transfer::Write, 4096, 4096, 16384},
        PositionCase{"WritePastTheEndLeavesAGap", 4096, 12288, Transfer::Write, 4096, 4096, 16384},
        PositionCase{"WritePastFourGiB", 0, 4 * kGiB + 4096, Transfer::Write, 4096, 4096,
                     4 * kGiB + 8192},
        PositionCase{"ReadInside", 16384, 4096, Transfer::Read, 4096, 4096, 16384},
        PositionCase{"ReadAcrossTheEndMovesWhatIsThere", 6000, 4096, Transfer::Read, 4096, 1904,
                     6000},
        PositionCase{"ReadPastTheEndMovesNothing", 4096, 8192, Transfer::Read, 4096, 0, 4096},
        PositionCase{"ReadPastTwoGiB", 2 * kGiB + 65536, 2 * kGiB, Transfer::Read, 8192, 8192,
                     2 * kGiB + 65536}),
    [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

// Moves are arithmetic on the handle's position; what they accept and refuse is what the system's
// own seek accepts and refuses on the same file, the file system's largest position included.
struct SeekCase {
    const char* name;
    std::int64_t startBytes;
    std::int64_t distanceBytes;
    bool withHighPart;
    DWORD method;
};
// ctest names carry the printed parameter: the case's name keeps them stable.
void PrintTo(const SeekCase& c, std::ostream* out) {
    *out << c.name;
}

class AgreesWithTheSystemsSeek : public testing::TestWithParam<SeekCase> {};

// The table holds no expected results, because the largest position differs between file systems.
// The same move is made with lseek on a second descriptor, and its answer selects one of three
// outcomes: refused by the system, accepted but not reportable without a high part, or accepted.
TEST_P(AgreesWithTheSystemsSeek, InResultAndError) {
    const SeekCase& c = GetParam();
    constexpr std::int64_t kFileSizeBytes = 3 * kGiB + 5;
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    ASSERT_EQ(ftruncate(file->fd, kFileSizeBytes), 0);

    // The system's verdict, on a descriptor of its own.
    const int probe = open(dir.file("seek.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // Relative moves count from the current offset, so the probe must begin where the handle will.
    ASSERT_EQ(lseek(probe, c.startBytes, SEEK_SET), c.startBytes);
    // Without a high part the distance goes through LONG and is sign-extended, as the call is
    // expected to do: -8192 stays -8192, while 2 GiB wraps to -2 GiB.
    const std::int64_t distance =
        c.withHighPart ? c.distanceBytes : static_cast<LONG>(c.distanceBytes);
    const int whence = c.method == FILE_BEGIN     ? SEEK_SET
                       : c.method == FILE_CURRENT ? SEEK_CUR
                                                  : SEEK_END;
    errno = 0;
    const std::int64_t systemPosition = lseek(probe, distance, whence);
    // Saved before close, which may change errno itself.
    const int systemError = errno;
    close(probe);

    PlaceAt(file.get(), c.startBytes);
    Split split = SplitDistance(c.distanceBytes);
    SetLastError(1234);
    const DWORD low =
        SetFilePointer(file.get(), split.low, c.withHighPart ? &split.high : nullptr, c.method);
    if (systemPosition < 0) {
        EXPECT_EQ(low, INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(systemError));
        EXPECT_EQ(PositionOf(file.get()), c.startBytes) << "a refused move moved";
    } else if (!c.withHighPart && systemPosition > std::int64_t{UINT32_MAX}) {
        // lseek knows nothing of halves, so this refusal is checked apart from its answer. From 4
        // GiB - 10, a low-only move of 20 reaches 4 GiB + 10, which does not fit the returned 32
        // bits.
        EXPECT_EQ(low, INVALID_SET_FILE_POINTER);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EOVERFLOW));
        EXPECT_EQ(PositionOf(file.get()), c.startBytes) << "a refused move moved";
    } else {
        EXPECT_EQ(GetLastError(), 0u);
        EXPECT_EQ(low, static_cast<DWORD>(systemPosition));
        if (c.withHighPart) {
            EXPECT_EQ(split.high, static_cast<LONG>(systemPosition >> 32));
        }
        EXPECT_EQ(PositionOf(file.get()), systemPosition);
    }
}

// 2 to the power 40, so one TiB has low half 0 and high half 256.
constexpr std::int64_t kTiB = std::int64_t{1} << 40;

// Rows come in pairs around a limit where they can: from the end, -(3 GiB + 5) lands on 0, and one
// byte more would land on -1.
INSTANTIATE_TEST_SUITE_P(
    Platform, AgreesWithTheSystemsSeek,
    testing::Values(SeekCase{"BeginAtZero", 100, 0, true, FILE_BEGIN},
                    SeekCase{"BeginNegative", 100, -1, true, FILE_BEGIN},
                    SeekCase{"BeginLowOnlyNegative", 100, -4096, false, FILE_BEGIN},
                    SeekCase{"BeginLowOnlyAtTheTopOfItsRange", 100, INT32_MAX, false, FILE_BEGIN},
                    SeekCase{"BeginPastTheEnd", 100, 4 * kGiB, true, FILE_BEGIN},
                    SeekCase{"BeginAtOneTiB", 100, kTiB, true, FILE_BEGIN},
                    SeekCase{"BeginAtSixteenTiB", 100, 16 * kTiB, true, FILE_BEGIN},
                    SeekCase{"BeginAtTheTopOf64Bits", 100, INT64_MAX, true, FILE_BEGIN},
                    SeekCase{"CurrentStaysPut", 3 * kGiB, 0, true, FILE_CURRENT},
                    SeekCase{"CurrentBeforeTheStart", 4096, -8192, true, FILE_CURRENT},
                    SeekCase{"CurrentLowOnlyBeforeTheStart", 4096, -8192, false, FILE_CURRENT},
                    SeekCase{"CurrentLowOnlyPastFourGiB", 4 * kGiB - 10, 20, false, FILE_CURRENT},
                    SeekCase{"CurrentOverflowing64Bits", 5 * kGiB, INT64_MAX, true, FILE_CURRENT},
                    SeekCase{"EndBackToTheStart", 7, -(3 * kGiB + 5), true, FILE_END},
                    SeekCase{"EndBeforeTheStart", 7, -(3 * kGiB + 6), true, FILE_END},
                    SeekCase{"EndForward", 7, 4096, true, FILE_END},
                    SeekCase{"EndLowOnlyPastFourGiB", 7, 2 * kGiB, false, FILE_END},
                    SeekCase{"EndOverflowing64Bits", 7, INT64_MAX, true, FILE_END}),
    [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

// What the handle learns of the file system's limit never turns a refusal into a move.
TEST(PlatformSetFilePointer, ARefusedPositionStaysRefused) {
    ScratchDir dir;
    UniqueHandle file = OpenScratchFile(dir, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);
    const int probe = open(dir.file("seek.dat").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    // Whether the top position is accepted depends on the file system, so the system is asked
    // first and both answers are allowed for.
    const bool systemTakesTheTop = lseek(probe, INT64_MAX, SEEK_SET) >= 0;
    close(probe);

    // The second round repeats the request after a successful move, so anything the handle
    // remembered from the first round comes into play.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Split at = SplitDistance(INT64_MAX);
        const DWORD low = SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN);
        // The low half of INT64_MAX is 0xFFFFFFFF, so an accepted move also returns
        // INVALID_SET_FILE_POINTER. The last error has to be 0 for it to count as accepted.
        EXPECT_EQ(low != INVALID_SET_FILE_POINTER || GetLastError() == 0, systemTakesTheTop)
            << "attempt " << attempt;
        at = SplitDistance(3 * kGiB);
        EXPECT_EQ(SetFilePointer(file.get(), at.low, &at.high, FILE_BEGIN),
                  static_cast<DWORD>(3 * kGiB));
        EXPECT_EQ(PositionOf(file.get()), 3 * kGiB);
    }
}

} // namespace
