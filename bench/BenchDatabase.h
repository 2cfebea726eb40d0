#pragma once

#include "RawClient.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace bench {

// What the bench knows of its table once it is there.
struct BenchTable {
    std::string path;  // of the database file, as the server sees it
    std::int64_t rows = 0;
    std::int64_t rawBytes = 0;       // see RawSizeDefinition
    std::int64_t longestMemo = 0;    // characters of the longest OBS
    std::int64_t filterMatches = 0;  // rows whose NOME contains FilterText
};

// How the raw data size is counted.
inline constexpr const char* RawSizeDefinition =
    "raw data size = sum over the rows of 4 (CODIGO) + 8 (VALOR) + 4 (NASC) for each non-null value, plus the "
    "characters of NOME, CIDADE and OBS at one byte each (Latin-1, as the database stores them); nulls count 0";

// The database of `rows` generated rows in `folder`: reused when it holds exactly
// that many rows, otherwise (re)created and loaded in one transaction. The folder is
// created writable by everyone, since the server (its own user) writes the file.
// Progress goes to `log`.
BenchTable PreparedTable(const Server& server, const std::string& folder, std::int64_t rows, std::ostream& log);

} // namespace bench
