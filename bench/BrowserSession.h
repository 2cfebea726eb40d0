#pragma once

#include "BenchDatabase.h"
#include "RawClient.h"

#include "sys/Processes.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

class TfrmForm;

namespace bench {

// The program's own objects over the bench table: the data module DADOS (its
// connection, transaction, IBTable, dspTable and TABELA) and the record browser
// TfrmForm with its grid (offscreen, not shown), every operation through their code.
class BrowserSession {
public:
    BrowserSession(const Server& server, const BenchTable& table);
    ~BrowserSession();
    BrowserSession(const BrowserSession&) = delete;
    BrowserSession& operator=(const BrowserSession&) = delete;

    // What choosing the table does before reading it: no filter text, no ordering,
    // and the records of the last reading gone.
    void PrepareOpen();
    // The reading itself, in the steps of the browser's AbrirTabela: IBTable gets
    // "select * from BENCH" and opens, TABELA closes and opens through dspTable.
    void OpenTable();
    // The browser's AjustaColunas over its grid.
    void SizeColumns();
    void SetOrder(const QString& indexFieldNames);
    // A case-insensitive partial Locate of the last row's name, in the order of fetch.
    bool LocateLastRow();
    // The money sum of VALOR over every cached record, as the browser's Calcula takes it.
    QString SumMoney() const;
    // The browser's duplicate-document look-up of the last row's name in NOME, in the order
    // of fetch: the position of the record found, -1 for none.
    int FindDocument() const;
    // The browser's filter "contem" FilterText on NOME, run by its own button handler.
    void FilterContains();
    // The browser's menu items "Exportar para Html", "Exportar para TXT" and "Copiar para
    // Área de Transferência", each through its own handler. The reports go to the
    // session's program folder; nothing is opened.
    void ExportHtml();
    void ExportTxt();
    void CopyToClipboard();
    // Lines of the last report of that extension, and of the clipboard's text.
    std::int64_t ReportLines(const QString& extension) const;
    std::int64_t ClipboardLines() const;

    int RecordCount() const;
    int RecNo() const;
    // True when TABELA's current order sorts the non-null values of `fieldNames`
    // (joined by ";") by their letters, accents and case aside.
    bool OrderedByLetters(const QString& fieldNames) const;

private:
    QTemporaryDir programFolder_;  // no Config.dat: no masks, no rules
    sys::OpenRequests openRequests_;  // reports are written, never shown
    std::unique_ptr<TfrmForm> form_;
};

} // namespace bench
