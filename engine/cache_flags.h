#pragma once
// How a phase opens the test file, from the cache options: the first condition that holds decides.

#include "platform/file_api.h"

struct CacheOptions {
    bool cacheDisabled;
    bool cacheAsTemp;
    bool optimise; // only in the enabled mode
};

// accessHint is FILE_FLAG_SEQUENTIAL_SCAN for the sequential phases and FILE_FLAG_RANDOM_ACCESS
// for the random one.
constexpr DWORD CacheFlags(const CacheOptions& options, DWORD accessHint) {
    if (options.cacheDisabled) return FILE_FLAG_NO_BUFFERING;
    if (options.cacheAsTemp) return FILE_ATTRIBUTE_TEMPORARY;
    if (options.optimise) return accessHint;
    return FILE_ATTRIBUTE_NORMAL;
}
