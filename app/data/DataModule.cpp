#include "data/DataModule.h"

#include "data/Configuracao.h"
#include "data/Login.h"
#include "data/MensagensServidor.h"
#include "fb/Error.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"

TDADOS* DADOS = nullptr;
bool CriandoProtecao = false;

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
    Base.open();
}

void TDADOS::LiberarTabelas()
{
    for (fb::Query* consulta : {&IBTable, &IBS})
        consulta->setSql(consulta->sql());
}

bool TDADOS::Conectado()
{
    if (Base.connected())
        return true;
    if (Estado().CaminhoBanco.isEmpty())
        return false;  // no database chosen yet
    try {
        Conectar();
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
    } catch (const sys::Exception&) {
        // Reported when the main window reconnects on show.
    }
    AbrirIBS();
    if (!Estado().DesignerAberto)
        PedirLogin();
}

void TDADOS::AbrirIBS()
{
    try {
        IBS.open();
    } catch (const sys::Exception&) {
        // No connection or no USERSYS table: no protected logins.
    }
}

void TDADOS::PedirLogin()
{
    std::vector<UsuariosSistema::Usuario> protegidos;
    try {
        if (IBS.active())
            protegidos = UsuariosSistema::Ler(IBS);
    } catch (const sys::Exception&) {
        return;  // the rows cannot be read: no login asked
    }
    if (protegidos.empty())
        return;
    TfrmLogin frmLogin(*this, std::move(protegidos));
    sys::ExecModal(frmLogin);
    LoginRecusado = !frmLogin.Liberado();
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

void CriarDADOS()
{
    DADOS = new TDADOS;
}

void DestruirDADOS()
{
    delete DADOS;
    DADOS = nullptr;
}
