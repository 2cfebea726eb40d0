#pragma once

#include "common/Relatorio.h"

#include <QString>
#include <vector>

namespace dataset { class ClientDataSet; }

// Writes the data set's records (current order, filtered rows) as a spreadsheet to
// ArquivoRelatorio(tabela, "xlsx"), as a whole or not at all, and asks the desktop to
// open it: a bold, frozen title row of the field names; money (binary-coded
// decimals) as numbers shown "R$ 1.234,50"; other numbers as numbers; dates and
// times as such; every text as text, so masked numbers keep their leading zeros; a
// null as an empty cell. `larguras`: each column's width in pixels, as the grid shows it.
void ExportarXlsx(dataset::ClientDataSet& dados, const QString& tabela, const std::vector<int>& larguras,
                  const ProgressoRelatorio& progresso = {});
