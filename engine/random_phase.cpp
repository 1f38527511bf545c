// The random access phase: a tenth as many block operations as the file has blocks, at positions
// drawn from the program's generator within the file's first tenth.
#include "app/ufmMain.h"
#include "engine/generator.h"
#include "engine/phase_pacer.h"
#include "engine/run_state.h"
#include "platform/aligned_buffer.h"
#include "platform/file_api.h"
#include "platform/system_api.h"

#include <algorithm>

namespace {

// Moves to a block's start; offsets are 64-bit, so blocks past 2 GiB are reached too.
bool SeekBlock(HANDLE file, std::int32_t blockSizeBytes, std::uint32_t blockIndex) {
    const std::int64_t offsetBytes = static_cast<std::int64_t>(blockSizeBytes) * blockIndex;
    LONG high = static_cast<LONG>(offsetBytes >> 32);
    SetLastError(0);
    const DWORD low =
        SetFilePointer(file, static_cast<LONG>(offsetBytes & 0xFFFFFFFF), &high, FILE_BEGIN);
    // The low part of a valid position can look like the failure value; the error tells.
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != 0);
}

} // namespace

std::int32_t TfmMain::RandomTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                                 std::int32_t testSizeKB) {
    const bool readWrite = cRandomReadWrite->Down();
    // The writes' own data, aligned for direct I/O; without it they send the data buffer.
    AlignedBuffer randomData;
    if (readWrite) {
        randomData = AllocateAligned(static_cast<std::size_t>(blockSizeBytes) + 1);
        if (randomData)
            FillRandomBuffer(randomData.get(), static_cast<std::uint32_t>(blockSizeBytes));
    }
    const char* const writeData = randomData ? randomData.get() : buffer;

    const std::int32_t blockSizeKB = blockSizeBytes / 1024;
    const std::int32_t operationCount = std::max<std::int32_t>(testSizeKB / blockSizeKB / 10, 1);
    const auto blockBytes = static_cast<DWORD>(blockSizeBytes);
    PhasePacer pacer(cGauge, operationCount);
    SeedGeneratorWithTime();
    const DWORD flags = OpenFlags(FILE_FLAG_RANDOM_ACCESS);

    const DWORD startTick = GetTickCount();
    UniqueHandle file(CreateFileA(fileName, readWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                  0, nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file) {
        ReportFailure("File not opened...", GetLastError());
        return 0;
    }
    for (std::int32_t i = 0; i < operationCount; ++i) {
        const bool writing = readWrite && i % 2 == 0;
        const char* const failure = writing ? "Write error..." : "Read error...";
        const std::uint32_t block = DrawRandom() % static_cast<std::uint32_t>(operationCount);
        if (!SeekBlock(file.get(), blockSizeBytes, block))
            return ReportTransferError(cRandom, failure, GetLastError());
        DWORD movedBytes = 0;
        const BOOL moved = writing
                               ? WriteFile(file.get(), writeData, blockBytes, &movedBytes, nullptr)
                               : ReadFile(file.get(), buffer, blockBytes, &movedBytes, nullptr);
        if (!moved || movedBytes != blockBytes)
            return ReportTransferError(cRandom, failure, moved ? 0 : GetLastError());
        pacer.Step(i);
        if (!Running) {
            file.reset();
            return EndAborted(cRandom, blockSizeKB, i, startTick);
        }
    }
    file.reset();
    return static_cast<std::int32_t>(GetTickCount() - startTick);
}
