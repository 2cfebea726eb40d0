#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

class QIODevice;

namespace dataset {
class ClientDataSet;
class Field;
} // namespace dataset

// The reports of a data set's records and the clipboard text. Records are read by
// their position in the current order (the filtered rows, in the grid's order),
// never by moving the cursor, so the grid does not follow the walk and the current
// record stays. Report files are Windows-1252 text with CR LF line ends.

// Told how far a walk got: records done and records in all. False cancels it
// (the writer then throws sys::EAbort).
using ProgressoRelatorio = std::function<bool(int feitos, int total)>;

// Appends the text in Windows-1252; a character outside it becomes "?".
void AcrescentarWindows1252(QByteArray& destino, QStringView texto);

// Only fields of these kinds are columns of the HTML report: string, wide string,
// 32-bit integer, binary-coded decimal, date and memo.
bool ColunaDoHtml(const dataset::Field& campo);

// The HTML report of table `tabela`: a title row of the field names, then one row per
// record; a binary-coded decimal as money ("R$ 1.234,50"), every other value as its
// text, "-" for a null or empty value. Names and values are escaped.
void EscreverHtml(QIODevice& destino, const dataset::ClientDataSet& dados, const QString& tabela,
                  const ProgressoRelatorio& progresso = {});

// The text report: a line of the field names, then a line per record, each field's
// text (nothing for a null) followed by one blank. A value's own blanks and line
// breaks stay as they are.
void EscreverTxt(QIODevice& destino, const dataset::ClientDataSet& dados, const ProgressoRelatorio& progresso = {});

// The clipboard text of the records at `posicoes` (0-based, current order): the
// field names when `comTitulos`, then a line per record, cells joined by a tab, each
// line ended by CR LF. A cell holding a tab, a line break or a quotation mark goes
// between quotation marks with its own ones doubled, as spreadsheets read it, so
// that it stays in its cell when pasted.
QString TextoAreaTransferencia(const std::vector<const dataset::Field*>& campos, const std::vector<int>& posicoes,
                               bool comTitulos, const ProgressoRelatorio& progresso = {});

// Writes a file through `escrever` as a whole or not at all: the previous file stays
// as it was when the writing fails (sys::Exception with the system's reason) or is
// cancelled (the exception goes on to the caller).
void GravarArquivo(const QString& arquivo, const std::function<void(QIODevice&)>& escrever);
