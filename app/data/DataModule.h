#pragma once

#include "data/AutoNumero.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Provider.h"
#include "dataset/UpdateSql.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QObject>

// The data module: the program's one connection, its one transaction and the
// statements every window shares.
class TDADOS : public QObject {
    Q_OBJECT

public:
    explicit TDADOS(QObject* owner = nullptr);
    ~TDADOS() override;  // closing Base commits open work

    fb::Database Base;
    fb::Transaction IBTransaction1;
    fb::Query Query;
    fb::Query IBTable;  // reads the open table
    dataset::Provider dspTable;
    dataset::ClientDataSet TABELA;  // the record buffer every record screen binds to
    dataset::UpdateSql IBU;         // at most the browser's delete statement
    fb::Query IBS;
    // The rule "AUTO NUMERÁVEL" of the open table, taking part in dspTable's sending.
    AutoNumero AutoNumeracao;

    // Creates an empty database file; any failure becomes "ERROR : CreateDataBase".
    void CreateDataBase(const QString& caminho);
    // Runs one table definition on Query.
    void CreateTabela(const QString& instrucao);

    // Send TABELA's cached changes and commit. A refused change stays pending and is
    // shown with the server's reason, so nothing typed is lost silently; a deletion
    // another desktop made first is said so.
    void TABELAAfterPost(dataset::ClientDataSet& dataSet);
    void TABELAAfterDelete(dataset::ClientDataSet& dataSet);

    // Sets Base's parameters and name from the application state and opens it.
    void Conectar();
    // The server refuses to drop a table that a statement of this connection still has
    // prepared: the table query and the logins query let go of theirs (each prepares
    // again when next opened).
    void LiberarTabelas();
    // True when Base is connected, reconnecting quietly when the link was lost or the
    // server was away at start; false when no database is chosen yet or the server
    // refuses it. Throws "Sem conexão com o servidor…" when the server cannot be reached.
    bool Conectado();

    // The login asked at creation was not passed: the program must end unused.
    bool LoginRecusado = false;

private:
    void DataModuleCreate();
    void AbrirIBS();
    void PedirLogin();
    void EnviarAlteracoes(dataset::ClientDataSet& dataSet, const QString& prefixoRecusa);
};

// The single instance, created at start and, by the designer, anew after each table.
extern TDADOS* DADOS;
// Set while the protection page creates its table: table creation is then silent.
extern bool CriandoProtecao;

void CriarDADOS();
void DestruirDADOS();
