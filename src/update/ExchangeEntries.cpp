/*
 * Swaps two directory entries through the platform's own rename call, which fails if either name
 * is missing.
 */
#include "ExchangeEntries.h"

#include <cstdio>
#include <fcntl.h>

namespace pelorin::update {

int exchangeEntries(int fromFolder, const char* from, int toFolder, const char* to) {
#if defined(__APPLE__)
    return ::renameatx_np(fromFolder, from, toFolder, to, RENAME_SWAP);
#else
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_EXCHANGE);
#endif
}

} // namespace pelorin::update
