// Page-aligned blocks for direct I/O.
#include "platform/aligned_buffer.h"
#include "platform/win_types.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer an impossible size would end the process instead of failing the call,
// as the C library's allocator does; this binary asks it to fail the call the same way.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
#endif

namespace {

TEST(PlatformAlignedBuffer, BlocksStartOnAPageAndHoldTheirSize) {
    const auto pageBytes = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (const std::size_t sizeBytes :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
          std::size_t{(1u << 20) + 3}, std::size_t{64u << 20}}) {
        AlignedBuffer block = AllocateAligned(sizeBytes);
        ASSERT_TRUE(block) << sizeBytes;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % pageBytes, 0u) << sizeBytes;
        // Every byte is usable; a short block would show under a memory checker or crash here.
        if (sizeBytes != 0) {
            std::memset(block.get(), 0x5A, sizeBytes);
            EXPECT_EQ(block[sizeBytes - 1], 0x5A);
        }
    }
}

TEST(PlatformAlignedBuffer, ImpossibleSizeGivesAnEmptyPointer) {
    SetLastError(0);
    AlignedBuffer block = AllocateAligned(std::numeric_limits<std::size_t>::max() / 2);
    EXPECT_FALSE(block);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOMEM));
}

} // namespace
