#pragma once

#include "BenchDatabase.h"
#include "RawClient.h"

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
    // The browser's filter "contem" FilterText on NOME, run by its own button handler.
    void FilterContains();

    int RecordCount() const;
    int RecNo() const;
    // True when TABELA's current order sorts the non-null values of `fieldNames`
    // (joined by ";") by their letters, accents and case aside.
    bool OrderedByLetters(const QString& fieldNames) const;

private:
    QTemporaryDir programFolder_;  // no Config.dat: no masks, no rules
    std::unique_ptr<TfrmForm> form_;
};

} // namespace bench
