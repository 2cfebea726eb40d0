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
// record stays. Report files have CR LF line ends; the HTML report is Windows-1252
// text, the text report UTF-8 with a byte-order mark.

// Told how far a walk got: records done and records in all. False cancels it
// (the writer then throws sys::EAbort).
using ProgressoRelatorio = std::function<bool(int feitos, int total)>;

// Appends the text in Windows-1252; a character outside it becomes "?".
void AcrescentarWindows1252(QByteArray& destino, QStringView texto);

// Only fields of these kinds are columns of the HTML report: string, wide string,
// 32-bit integer, binary-coded decimal, date and memo.
bool ColunaDoHtml(const dataset::Field& campo);

// How an HTML report is laid out: for a screen or a spreadsheet, or as a document that
// prints whole on an A4 page (landscape, the table's font as small as its width needs).
enum class PaginaHtml { Tela, A4 };

// The HTML report of table `tabela`: a title row of the field names, then one row per
// record; a binary-coded decimal as money ("R$ 1.234,50"), every other value as its
// text, "-" for a null or empty value. Names and values are escaped. Beside the text,
// each cell tells spreadsheets what it holds: an amount or a date its value and format,
// a text with a digit that it is text; amounts and dates are never broken across lines.
void EscreverHtml(QIODevice& destino, const dataset::ClientDataSet& dados, const QString& tabela,
                  const ProgressoRelatorio& progresso = {}, PaginaHtml pagina = PaginaHtml::Tela);

// The text report: a line of the field names, then a line per record, each field's
// text (nothing for a null) followed by one blank. A value's own blanks stay, and its
// line breaks are written as the report's CR LF.
void EscreverTxt(QIODevice& destino, const dataset::ClientDataSet& dados, const ProgressoRelatorio& progresso = {});

// What the clipboard receives of the records at `posicoes` (0-based, current order).
// `texto`: the field names when `comTitulos`, then a line per record, cells joined by
// a tab, each line ended by CR LF. A cell holding a tab, a line break or a quotation
// mark goes between quotation marks with its own ones doubled, as spreadsheets read
// it, so that it stays in its cell when pasted; in UTF-8, as the clipboard hands it
// on. `html`: the same cells as a table of an HTML document in UTF-8, with what each
// holds told as in the HTML report (an amount shown as its plain text), so that a
// paste gives columns or a table at once.
struct AreaTransferencia {
    QByteArray texto;
    QByteArray html;
};
AreaTransferencia ConteudoAreaTransferencia(const std::vector<const dataset::Field*>& campos,
                                            const std::vector<int>& posicoes, bool comTitulos,
                                            const ProgressoRelatorio& progresso = {});

// Writes a file through `escrever` as a whole or not at all: the previous file stays
// as it was when the writing fails (sys::Exception with the system's reason) or is
// cancelled (the exception goes on to the caller).
void GravarArquivo(const QString& arquivo, const std::function<void(QIODevice&)>& escrever);

// Asks the desktop to open a report with the program for its extension; when there is
// none, says so, naming the file, which stays where it was written.
void AbrirRelatorio(const QString& arquivo);
