#pragma once

#include "base/RegrasColunas.h"
#include "common/Relatorio.h"

#include <QString>

namespace dataset {
class ClientDataSet;
} // namespace dataset

// The routines the browser, the editing screens and the backup window share; the
// column rules that need no window are in base/RegrasColunas.

// Checks a Brazilian taxpayer number as typed or stored: the mask literals ".", "-"
// and "/" are removed first, then more than 11 characters go to the CNPJ check and
// the rest to the CPF check. A text of nothing but literals is a blank document.
void ValidaDocumento(const QString& texto);
// True when the check digits are right; otherwise the warning beep, the message and
// false. A character that is not a digit where a digit is read throws the
// conversion error "'x' is not a valid integer value".
bool ValidaCPF(const QString& texto);
bool ValidaCNPJ(const QString& texto);

// A question with Yes and No, No the default: returns on Yes; No ends the calling
// command silently (sys::Abort). The caption is the box's title and, since a window
// manager may cut a title, also the first line of its text, `texto` below it; both
// are shown whole.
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
