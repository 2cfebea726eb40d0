#pragma once

#include "common/Relatorio.h"

#include <QString>

namespace dataset { class ClientDataSet; }

// Writes the data set's records (current order, filtered rows) as a spreadsheet to
// ArquivoRelatorio(tabela, "xlsx"), as a whole or not at all, and asks the desktop to
// open it (AbrirRelatorio): one sheet named after the table (NomeDaFolha); a bold,
// frozen title row of the field names; money (binary-coded decimals) as numbers shown
// "R$ 1.234,50"; other numbers as numbers; dates and times as such; every text as
// text, so masked numbers keep their leading zeros, memos wrapped in their cells; a
// null as an empty cell. Each column is as wide as its title and its widest value show.
void ExportarXlsx(dataset::ClientDataSet& dados, const QString& tabela, const ProgressoRelatorio& progresso = {});

// The table's name as a sheet's name, by Excel's rules: at most 31 characters, none of
// : \ / ? * [ ] (each becomes "_"), no apostrophe at either end, not Excel's own "History".
QString NomeDaFolha(const QString& tabela);
