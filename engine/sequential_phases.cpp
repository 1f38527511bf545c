// The sequential write and read phases: the whole test file, block after block, timed from just
// before the open to just after the close.
#include "app/ufmMain.h"
#include "engine/phase_pacer.h"
#include "engine/run_state.h"
#include "platform/file_api.h"
#include "platform/system_api.h"

std::int32_t TfmMain::WriteTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                                std::int32_t testSizeKB) {
    return SequentialTest(Transfer::Write, fileName, buffer, blockSizeBytes, testSizeKB);
}

std::int32_t TfmMain::ReadTest(const char* fileName, char* buffer, std::int32_t blockSizeBytes,
                               std::int32_t testSizeKB) {
    return SequentialTest(Transfer::Read, fileName, buffer, blockSizeBytes, testSizeKB);
}

std::int32_t TfmMain::SequentialTest(Transfer transfer, const char* fileName, char* buffer,
                                     std::int32_t blockSizeBytes, std::int32_t testSizeKB) {
    const bool writing = transfer == Transfer::Write;
    TEdit* const field = writing ? cWrites : cReads;
    const std::int32_t blockSizeKB = blockSizeBytes / 1024;
    const std::int32_t blockCount = testSizeKB / blockSizeKB;
    const auto blockBytes = static_cast<DWORD>(blockSizeBytes);
    PhasePacer pacer(cGauge, blockCount);
    const DWORD flags = OpenFlags(FILE_FLAG_SEQUENTIAL_SCAN);

    const DWORD startTick = GetTickCount();
    UniqueHandle file(CreateFileA(fileName, writing ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                                  writing ? CREATE_ALWAYS : OPEN_EXISTING, flags, nullptr));
    if (!file) {
        // A file the system could not create has no name; its creation's reason is the one.
        const DWORD error = fileName[0] == '\0' ? testFileError_ : GetLastError();
        ReportFailure(writing ? "File not created..." : "File not opened...", error);
        return 0;
    }
    for (std::int32_t i = 0; i < blockCount; ++i) {
        DWORD movedBytes = 0;
        const BOOL moved = writing ? WriteFile(file.get(), buffer, blockBytes, &movedBytes, nullptr)
                                   : ReadFile(file.get(), buffer, blockBytes, &movedBytes, nullptr);
        // A short transfer (a full disk, a file cut short) measured nothing.
        if (!moved || movedBytes != blockBytes)
            return ReportTransferError(field, writing ? "Write error..." : "Read error...",
                                       moved ? 0 : GetLastError());
        pacer.Step(i);
        if (!Running) {
            file.reset();
            return EndAborted(field, blockSizeKB, i, startTick);
        }
    }
    if (writing && cFlushCache->Checked()) {
        AddMessage("Flushing cached writes to disk...");
        // Data the disk never took was not written: a failed flush is a failed write.
        if (!FlushFileBuffers(file.get()))
            return ReportTransferError(field, "Write error...", GetLastError());
    }
    file.reset();
    return static_cast<std::int32_t>(GetTickCount() - startTick);
}
