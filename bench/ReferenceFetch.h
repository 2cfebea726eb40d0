#pragma once

#include "RawClient.h"

#include <cstdint>
#include <string>

namespace bench {

// What a fetch read, to check that every row and every memo arrived.
struct FetchTotals {
    std::int64_t rows = 0;
    std::int64_t memoBytes = 0;  // UTF-8 bytes of the OBS texts
};

// The reference's statement: every column of BENCH, the memo inline as
// CAST(OBS AS VARCHAR(memoChars) CHARACTER SET ISO8859_1), its own character set.
std::string InlineMemoSelect(std::int64_t memoChars);

// The reference: every row of InlineMemoSelect straight through the OO API into
// plain buffers.
FetchTotals FetchRaw(RawClient& client, std::int64_t memoChars);

// The same rows with each memo read as a blob: open, segments, close.
FetchTotals FetchBlobs(RawClient& client);

} // namespace bench
