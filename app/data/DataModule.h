#pragma once

#include "base/AutoNumero.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Provider.h"
#include "dataset/UpdateSql.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "sys/Exception.h"

#include <QObject>

// A login was asked and not passed: the database stays closed. It ends the running
// command silently, since the login window has said what was wrong.
class LoginNaoConfirmado : public sys::EAbort { };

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

    // Sets Base's parameters and name from the application state and opens it, through
    // the one gate of every connection: a protected database (USERSYS holds rows to ask)
    // that has not been let in during this run asks its login before anything is read,
    // and one not passed leaves Base closed (LoginNaoConfirmado). Reconnecting to a
    // database let in already asks nothing. Throws fb::Error when the server refuses.
    void Conectar();
    // The server refuses to drop a table that a statement of this connection still has
    // prepared: the table query and the logins query let go of theirs (each prepares
    // again when next opened).
    void LiberarTabelas();
    // True when Base is connected, reconnecting when the link was lost or the server was
    // away at start (asking the login then, when it is owed); false when no database is
    // chosen yet, the server refuses it or its login was not passed. Throws "Sem conexão
    // com o servidor…" when the server cannot be reached.
    bool Conectado();
    // After the server refused a table definition this attachment may still check rows
    // against it (a NOT NULL column it refused stays in the attachment's own metadata):
    // commits what is pending and attaches anew to the same database, as the same user.
    // No login is asked: the database is the one already open. Nothing when closed.
    void RenovarConexao();

    // Who deletes: the login that let this database in, else the desktop's user name.
    QString UsuarioAtual() const;
    // The trash table, made on first need once per connection, before the deletion's
    // transaction begins (a table cannot take rows in the transaction that made it).
    // Throws "Registro não Excluído. Erro: a lixeira não pôde ser criada…".
    void GarantirLixeira();
    // Keeps a deleted row in the trash, in the deletion's own transaction `transacao`.
    void GuardarNaLixeira(const dataset::DeletedRow& linha, fb::Transaction& transacao);

    // The login asked at creation was not passed: the program must end unused.
    bool LoginRecusado = false;

private:
    void DataModuleCreate();
    void Admitir();
    void FecharSemGravar();
    void EnviarAlteracoes(dataset::ClientDataSet& dataSet, const QString& prefixoRecusa);

    bool lixeiraGarantida_ = false;
};

// The single instance, created at start and, by the designer, anew after each table.
extern TDADOS* DADOS;
// Set while the protection page creates its table: table creation is then silent.
extern bool CriandoProtecao;

void CriarDADOS();
void DestruirDADOS();
// A run of the program begins: every protected database asks its login again.
void EsquecerBancosAdmitidos();
