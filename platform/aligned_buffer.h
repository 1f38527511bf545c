#pragma once
// A heap block aligned to the page size, as direct I/O wants its transfer buffers.

#include <cstddef>
#include <memory>

struct AlignedFree {
    void operator()(char* block) const;
};
using AlignedBuffer = std::unique_ptr<char[], AlignedFree>;

// Returns an empty pointer when the memory cannot be had.
AlignedBuffer AllocateAligned(std::size_t sizeBytes);
