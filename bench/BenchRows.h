#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bench {

// One row of the table BENCH. Texts are UTF-8 and hold Latin-1 characters only
// (the database is ISO8859_1). Names and cities are in capitals, as the program's
// entry screen stores them; the memos are free text.
struct BenchRow {
    std::int32_t codigo = 0;
    std::optional<std::string> nome;
    std::optional<std::string> cidade;
    std::optional<std::int64_t> valorCentavos;  // DECIMAL(18,2) in hundredths
    std::optional<int> nascDias;                // days since 1940-01-01
    std::optional<std::string> obs;
};

// The table's definition.
inline constexpr const char* BenchTableDdl =
    "CREATE TABLE BENCH (CODIGO INTEGER, NOME VARCHAR(50), CIDADE VARCHAR(30), "
    "VALOR DECIMAL(18,2), NASC DATE, OBS BLOB SUB_TYPE TEXT)";

// Row `index` (0-based) of a table of `rowCount` rows: the same for the same
// arguments on every run. About 2 % of each column but CODIGO is NULL and a third
// of the memos are; CODIGO counts from 1; the last row alone bears LastRowName.
BenchRow GeneratedRow(std::int64_t index, std::int64_t rowCount);

// The name of the last row, and a partial, differently cased text that finds it.
inline constexpr const char* LastRowName = "ÚRSULA DERRADEIRA DA CONCLUSÃO";
inline constexpr const char* LastRowSearch = "úrsula derradeira";
// A surname that many names contain, for the filter.
inline constexpr const char* FilterText = "SILVA";

} // namespace bench
