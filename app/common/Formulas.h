#pragma once

#include "common/Relatorio.h"

#include <QString>

namespace dataset {
class ClientDataSet;
class DataSource;
class Field;
} // namespace dataset

// The routines the browser, the editing screens and the backup window share.

// Checks a Brazilian taxpayer number as typed or stored: the mask literals ".", "-"
// and "/" are removed first, then more than 11 characters go to the CNPJ check and
// the rest to the CPF check. A text of nothing but literals is a blank document.
void ValidaDocumento(const QString& texto);
// True when the check digits are right; otherwise the warning beep, the message and
// false. A character that is not a digit where a digit is read throws the
// conversion error "'x' is not a valid integer value".
bool ValidaCPF(const QString& texto);
bool ValidaCNPJ(const QString& texto);

// The position (in the current order) of the first record but `exceto` whose column
// `campo` holds the same document as `documento`, the literals ".", "-" and "/" aside;
// -1 when there is none. Reads the cached records only.
int RegistroComDocumento(const dataset::Field& campo, const QString& documento, int exceto);

// The money sum of one column over every record of the data source's record set, as
// "R$ 1.234,50" (regional separators, rounded half away from zero to two decimals).
// Exact: the values are added as scaled integers that no table can overflow. The
// cursor does not move, so the sum can be taken while a record is being stored; a
// value that is no amount throws the field's conversion error.
QString SomaColuna(const QString& coluna, const dataset::DataSource& fonte);

// A question with Yes and No, No the default: returns on Yes; No ends the calling
// command silently (sys::Abort). Both texts are shown whole.
void Confirma(const QString& legenda, const QString& texto);

// Where the reports of table `tabela` go: the program folder's "Relatorios/",
// the name without surrounding blanks (a slash in it as "_"), a dot and `extensao`.
QString ArquivoRelatorio(const QString& tabela, const QString& extensao);

// Writes the HTML report of the data set's records (see EscreverHtml) to
// ArquivoRelatorio(tabela, extensao), replacing an earlier one, laid out for an A4
// page when `extensao` is "doc", and asks the desktop to open it (AbrirRelatorio).
// A write that fails leaves the earlier report as it was, opens nothing and throws;
// the current record and the data set's controls are as before in every case.
void ExportarHtml(dataset::ClientDataSet& dados, const QString& tabela, const QString& extensao,
                  const ProgressoRelatorio& progresso = {});

// Writes the text report of the data set's records (see EscreverTxt) to `arquivo`,
// as a whole or not at all.
void ExportarTxt(dataset::ClientDataSet& dados, const QString& arquivo, const ProgressoRelatorio& progresso = {});
