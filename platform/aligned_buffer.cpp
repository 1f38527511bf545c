// Page-aligned heap blocks for direct I/O.
#include "platform/aligned_buffer.h"

#include "platform/win_types.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

void AlignedFree::operator()(char* block) const {
    std::free(block);
}

AlignedBuffer AllocateAligned(std::size_t sizeBytes) {
    const auto pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* block = nullptr;
    // Size 0 still gives a real block (of one byte), so an empty pointer always means failure.
    const int error = posix_memalign(&block, pageBytes, std::max<std::size_t>(sizeBytes, 1));
    if (error != 0) {
        SetLastError(static_cast<DWORD>(error));
        return AlignedBuffer();
    }
    return AlignedBuffer(static_cast<char*>(block));
}
