#include "data/DataModule.h"

#include "base/Configuracao.h"
#include "base/Lixeira.h"
#include "base/MensagensServidor.h"
#include "data/Login.h"
#include "fb/Error.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"

#include <QHash>
#include <QLineEdit>
#include <QSet>

TDADOS* DADOS = nullptr;
bool CriandoProtecao = false;

namespace {

// The databases opened in this run, by connection string: unprotected when first
// opened, or let in by a good login. The set outlives the data module, which the
// designer makes anew after each table.
QSet<QString>& Admitidos()
{
    static QSet<QString> bancos;
    return bancos;
}

// The login that let each database in during this run, by connection string.
QHash<QString, QString>& LoginsAdmitidos()
{
    static QHash<QString, QString> logins;
    return logins;
}

}  // namespace

void EsquecerBancosAdmitidos()
{
    Admitidos().clear();
}

TDADOS::TDADOS(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DADOS"));
    Base.setSqlDialect(3);
    Base.setFollowDatabaseCharSet(true);  // our ISO8859_1 databases speak their own set: a quarter of the bytes
    Base.setDefaultTransaction(&IBTransaction1);
    IBTransaction1.setDefaultDatabase(&Base);
    // A lock another desktop holds is waited for briefly (its sending commits at once):
    // a repeated key is then refused only when the other record is committed. Refused
    // at once, while the other insert was still open, the refused row was seen to stay
    // in the table (Firebird 3.0.11, many desktops inserting).
    IBTransaction1.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait"),
                              QStringLiteral("lock_timeout=2")});
    for (fb::Query* q : {&Query, &IBTable, &IBS}) {
        q->setDatabase(&Base);
        q->setTransaction(&IBTransaction1);
    }
    dspTable.SetDataSet(&IBTable);
    dspTable.SetUpdateObject(&IBU);
    dspTable.SetTransaction(&IBTransaction1);
    AutoNumeracao.Ligar(dspTable);
    TABELA.SetProvider(&dspTable);
    TABELA.SetAfterPost([this](dataset::ClientDataSet& d) { TABELAAfterPost(d); });
    TABELA.SetAfterDelete([this](dataset::ClientDataSet& d) { TABELAAfterDelete(d); });
    dspTable.SetOnRowDeleted(
        [this](const dataset::DeletedRow& linha, fb::Transaction& transacao) { GuardarNaLixeira(linha, transacao); });
    IBS.setSql(QStringLiteral("SELECT * FROM USERSYS \nWHERE PROTEGER = 'S'"));
    DataModuleCreate();
}

TDADOS::~TDADOS()
{
    try {
        Base.close();
    } catch (const sys::Exception& e) {
        sys::ErrorBox(e.message());  // the commit of the last work failed: say so
    }
}

void TDADOS::Conectar()
{
    const EstadoAplicacao& estado = Estado();
    Base.close();
    Base.setParams({QStringLiteral("user_name=") + estado.UsuarioBanco,
                    QStringLiteral("password=") + estado.SenhaBanco});
    Base.setDatabaseName(estado.ConexaoBanco());
    lixeiraGarantida_ = false;  // another database, or the same one restored
    Base.open();
    try {
        Admitir();
    } catch (...) {
        FecharSemGravar();
        throw;
    }
}

// Nothing of this database may be read until it is let in.
void TDADOS::Admitir()
{
    const QString banco = Base.databaseName();
    if (Admitidos().contains(banco))
        return;
    std::vector<UsuariosSistema::Usuario> protegidos = UsuariosSistema::Protegidos(*this);
    if (!protegidos.empty()) {
        TfrmLogin frmLogin(*this, std::move(protegidos));
        sys::ExecModal(frmLogin);
        if (!frmLogin.Liberado())
            throw LoginNaoConfirmado();
        LoginsAdmitidos().insert(banco, frmLogin.Login->text());
    }
    Admitidos().insert(banco);
}

// The gate's reading is given up; Base ends closed whatever the server says.
void TDADOS::FecharSemGravar()
{
    try {
        if (IBTransaction1.inTransaction())
            IBTransaction1.rollback();
        Base.close();
    } catch (const sys::Exception&) {
        Base.connectionLost();  // the attachment goes with the process
    }
}

void TDADOS::LiberarTabelas()
{
    for (fb::Query* consulta : {&IBTable, &IBS})
        consulta->setSql(consulta->sql());
}

void TDADOS::RenovarConexao()
{
    if (!Base.connected())
        return;
    Base.close();  // commits; TABELA keeps its records and its pending changes
    Base.open();
}

bool TDADOS::Conectado()
{
    if (Base.connected())
        return true;
    if (Estado().CaminhoBanco.isEmpty())
        return false;  // no database chosen yet
    try {
        Conectar();
    } catch (const LoginNaoConfirmado&) {
        return false;
    } catch (const fb::Error& e) {
        if (MensagensServidor::SemConexao(e))
            throw sys::Exception(MensagensServidor::Explicar(e));
        return false;  // the server answered: no such database, or not for these credentials
    }
    return true;
}

void TDADOS::DataModuleCreate()
{
    try {
        Conectar();
    } catch (const LoginNaoConfirmado&) {
        LoginRecusado = true;
    } catch (const sys::Exception&) {
        // Reported when the main window reconnects on show; the login is asked then, or
        // by the first command that finds the server again.
    }
}

void TDADOS::CreateDataBase(const QString& caminho)
{
    // Through the local server, so the file belongs to the server's own user
    // and the server can open it afterwards.
    try {
        fb::Database::createDatabase(QStringLiteral("localhost:") + caminho, Estado().UsuarioBanco,
                                     Estado().SenhaBanco, 16384, QStringLiteral("ISO8859_1"));
    } catch (const sys::Exception&) {
        throw sys::Exception(QStringLiteral("ERROR : CreateDataBase"));
    }
}

void TDADOS::CreateTabela(const QString& instrucao)
{
    try {
        Query.close();
        Query.setSql(instrucao);
        Query.execSql();
    } catch (const sys::Exception& e) {
        RenovarConexao();  // the refused table may linger in this attachment
        if (CriandoProtecao)
            sys::Abort();
        throw sys::Exception(QString::fromUtf8("Erro na Criação da Tabela: ") + MensagensServidor::Explicar(e));
    }
    if (!CriandoProtecao)
        sys::ShowMessage(QStringLiteral("Tabela Criada com Sucesso"));
}

void TDADOS::TABELAAfterPost(dataset::ClientDataSet& dataSet)
{
    EnviarAlteracoes(dataSet, QString::fromUtf8("Registro não Gravado. Erro: "));
}

void TDADOS::TABELAAfterDelete(dataset::ClientDataSet& dataSet)
{
    GarantirLixeira();  // else the deletion stays pending, unsent: nothing goes without its copy
    EnviarAlteracoes(dataSet, QString::fromUtf8("Registro não Excluído. Erro: "));
}

void TDADOS::EnviarAlteracoes(dataset::ClientDataSet& dataSet, const QString& prefixoRecusa)
{
    int recusadas = 0;
    try {
        // Earlier work of the transaction is committed first, so the changes go in a
        // transaction of their own whose failed commit leaves them pending.
        if (IBTransaction1.inTransaction())
            IBTransaction1.commit();
        recusadas = dataSet.ApplyUpdates(0);
        if (IBTransaction1.inTransaction())
            IBTransaction1.commit();
    } catch (const fb::Error& e) {
        // Nothing was sent (no connection, a failed commit): the changes stay pending.
        throw sys::Exception(prefixoRecusa + MensagensServidor::Explicar(e));
    }
    if (recusadas > 0)
        sys::ErrorBox(prefixoRecusa + MensagensServidor::Explicar(dspTable.LastRefusal()));
    else if (!dspTable.LastNotice().isEmpty())
        sys::ShowMessage(dspTable.LastNotice());
}

QString TDADOS::UsuarioAtual() const
{
    return LoginsAdmitidos().value(Base.databaseName(), Lixeira::UsuarioDaMaquina());
}

void TDADOS::GarantirLixeira()
{
    if (lixeiraGarantida_)
        return;
    try {
        Lixeira::Garantir(Base);
    } catch (const sys::Exception& e) {
        throw sys::Exception(QString::fromUtf8("Registro não Excluído. Erro: a lixeira não pôde ser criada. ")
                             + MensagensServidor::Explicar(e));
    }
    lixeiraGarantida_ = true;
}

void TDADOS::GuardarNaLixeira(const dataset::DeletedRow& linha, fb::Transaction& transacao)
{
    const std::vector<Lixeira::Campo> campos = Lixeira::CamposDe(linha.columns, linha.values);
    Lixeira::Gravar(transacao, linha.table, UsuarioAtual(), Lixeira::Descricao(campos), campos);
}

void CriarDADOS()
{
    DADOS = new TDADOS;
}

void DestruirDADOS()
{
    delete DADOS;
    DADOS = nullptr;
}
