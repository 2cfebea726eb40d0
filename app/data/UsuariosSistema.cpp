/*
 * Reads, checks and stores the passwords of the table USERSYS. Protegidos loads the rows and marks
 * them with the age of their column; that mark goes into Confere, where FormaGuardada decides
 * whether the stored text is a hash, an older plain password or nothing usable. Gravar and
 * CifrarLinhaAntiga both widen the column first, then hash, then write in a transaction of their
 * own. Work on dados.Query replaces its SQL and closes what was open on it.
 */
#include "data/UsuariosSistema.h"

#include "data/DataModule.h"
#include "sys/Exception.h"

#include <sodium.h>

#include <QRegularExpression>

#include <array>
#include <functional>

namespace UsuariosSistema {

namespace {

constexpr char PrefixoArgon2id[] = "$argon2id$";
// Other schemes' hashes: text of that shape was never a password the program stored.
constexpr std::array PrefixosOutrosHashes = {"$2a$", "$2b$", "$2y$", "$argon2i$", "$argon2d$", "$1$", "$5$", "$6$"};
constexpr char PrefixoSha[] = "{SHA}";
// Written on the SENHA column when the program widens an older one: its rows that are
// not hashed yet were typed into the old program.
constexpr char MarcaColunaAntiga[] = "Senhas em texto de antes da cifragem";

void IniciarSodium()
{
    // A static local, so sodium_init runs once and its result is kept. It returns 1 when the
    // library was already initialised, hence >= 0 and not == 0.
    static const bool pronto = sodium_init() >= 0;
    if (!pronto)
        throw sys::Exception(QString::fromUtf8("A biblioteca de cifragem de senhas não pôde ser iniciada."));
}

// Runs `trabalho` on the data module's Query and commits; rolls back when refused.
void EmTransacao(TDADOS& dados, const std::function<void(fb::Query&)>& trabalho)
{
    try {
        // The Query is shared, so a result left open by other work is closed before it gets new
        // SQL. The commit covers the whole of IBTransaction1, not just what `trabalho` did.
        dados.Query.close();
        trabalho(dados.Query);
        dados.IBTransaction1.commit();
    } catch (const sys::Exception&) {
        try {
            dados.IBTransaction1.rollback();
        } catch (const sys::Exception&) {
            // The refusal itself is what the user must see.
        }
        throw;
    }
}

void Executar(fb::Query& q, const QString& sql, const std::function<void(fb::Query&)>& parametros = {})
{
    q.setSql(sql);
    if (parametros)
        parametros(q);
    q.execSql();
}

struct ColunaSenha {
    // Starting at the full width means that a missing column, or one without a character length,
    // is neither widened nor taken for an old one.
    int largura = TamanhoSenha;  // none: nothing to widen
    bool antiga = false;
};

ColunaSenha LerColunaSenha(TDADOS& dados)
{
    fb::Query& q = dados.Query;
    q.close();
    q.setSql(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH, RF.RDB$DESCRIPTION FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = 'USERSYS' AND RF.RDB$FIELD_NAME = 'SENHA'"));
    q.open();
    ColunaSenha coluna;
    if (q.next() && !q.isNull(0)) {
        coluna.largura = int(q.asInt64(0));
        // Width alone tells an old column until AlargarSenha widens it; after that the mark does.
        // A VARCHAR(10) is old by width, a VARCHAR(128) with the mark is old by description, and
        // one without it was made for hashes.
        coluna.antiga = coluna.largura < TamanhoSenha || q.asString(1) == QLatin1String(MarcaColunaAntiga);
    }
    q.close();
    return coluna;
}

bool ExisteUSERSYS(TDADOS& dados)
{
    fb::Query& q = dados.Query;
    q.close();
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'USERSYS'"));
    q.open();
    const bool existe = q.next() && q.asInt64(0) > 0;
    q.close();
    return existe;
}

// Every row of the open query; a missing or NULL password reads as empty, which matches nothing.
std::vector<Usuario> Ler(fb::Query& consulta)
{
    const int login = consulta.columnIndex(QStringLiteral("LOGIN"));
    const int senha = consulta.columnIndex(QStringLiteral("SENHA"));
    const auto texto = [&](int coluna) { return coluna < 0 ? QString() : consulta.asString(coluna); };
    std::vector<Usuario> usuarios;
    while (consulta.next())
        usuarios.push_back({texto(login), texto(senha)});
    return usuarios;
}

bool PareceOutroHash(const QString& guardada)
{
    for (const char* prefixo : PrefixosOutrosHashes)
        if (guardada.startsWith(QLatin1String(prefixo)))
            return true;
    // 32 or more hex digits and nothing else count as a hash, while a short typed password such as
    // "1234567890" does not.
    static const QRegularExpression digitosHex(QStringLiteral("^[0-9A-Fa-f]{32,}$"));
    return guardada.startsWith(QLatin1String(PrefixoSha), Qt::CaseInsensitive) || digitosHex.match(guardada).hasMatch();
}

}  // namespace

QString InstrucaoCriacao()
{
    return QStringLiteral("Create Table USERSYS (\rLOGIN VARCHAR(15) NOT NULL, \rSENHA VARCHAR(%1) NOT NULL, "
                          "\rPROTEGER VARCHAR(1), \rPRIMARY KEY(LOGIN)")
        .arg(TamanhoSenha);
}

std::vector<Usuario> Protegidos(TDADOS& dados)
{
    if (!ExisteUSERSYS(dados))
        return {};
    std::vector<Usuario> protegidos;
    try {
        // IBS is opened with the SQL it already carries, and is closed on both ways out so that
        // the next call can open it again.
        dados.IBS.open();
        protegidos = Ler(dados.IBS);
        dados.IBS.close();
    } catch (const sys::Exception&) {
        dados.IBS.close();
        throw;
    }
    if (protegidos.empty())
        return protegidos;
    const bool antiga = LerColunaSenha(dados).antiga;
    for (Usuario& usuario : protegidos)
        usuario.colunaAntiga = antiga;
    return protegidos;
}

Forma FormaGuardada(const QString& guardada, bool colunaAntiga)
{
    // The order decides: an Argon2id hash counts in a column of either age, and only what is left
    // in an old column may pass as typed text. "$2b$..." is refused even there, or typing the hash
    // itself would log in.
    if (guardada.startsWith(QLatin1String(PrefixoArgon2id)))
        return Forma::Cifrada;
    if (!colunaAntiga || guardada.isEmpty() || PareceOutroHash(guardada))
        return Forma::Nenhuma;
    return Forma::TextoAntigo;
}

QString Cifrar(const QString& senha)
{
    IniciarSodium();
    const QByteArray texto = senha.toUtf8();
    // STRBYTES includes the closing zero, so the text fits a column of TamanhoSenha characters.
    // The salt is new on each call: hashing one password twice gives two different texts, and
    // comparing them as strings proves nothing.
    char hash[crypto_pwhash_argon2id_STRBYTES];
    if (crypto_pwhash_argon2id_str(hash, texto.constData(), texto.size(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                   crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE)
        != 0)
        throw sys::Exception(QString::fromUtf8("Memória insuficiente para cifrar a senha."));
    return QString::fromLatin1(hash);
}

bool Confere(const QString& guardada, const QString& digitada, bool colunaAntiga)
{
    const Forma forma = FormaGuardada(guardada, colunaAntiga);
    if (forma == Forma::TextoAntigo)
        return guardada == digitada;
    if (forma != Forma::Cifrada)
        return false;
    IniciarSodium();
    // The salt and the cost settings are read from the stored text itself, so hashes made with
    // other limits still verify.
    const QByteArray hash = guardada.toLatin1();
    const QByteArray texto = digitada.toUtf8();
    return crypto_pwhash_argon2id_str_verify(hash.constData(), texto.constData(), texto.size()) == 0;
}

void AlargarSenha(TDADOS& dados)
{
    if (LerColunaSenha(dados).largura >= TamanhoSenha)
        return;
    // Both statements share one transaction. A widened column without its mark would read as made
    // for hashes, and its plain rows would stop matching.
    EmTransacao(dados, [](fb::Query& q) {
        Executar(q, QStringLiteral("ALTER TABLE USERSYS ALTER COLUMN SENHA TYPE VARCHAR(%1)").arg(TamanhoSenha));
        Executar(q, QStringLiteral("COMMENT ON COLUMN USERSYS.SENHA IS '%1'").arg(QLatin1String(MarcaColunaAntiga)));
    });
}

void Gravar(TDADOS& dados, const QString& login, const QString& senha, bool proteger)
{
    AlargarSenha(dados);
    // Hashed before the transaction starts, so running out of memory here leaves the database
    // untouched.
    const QString cifrada = Cifrar(senha);
    EmTransacao(dados, [&](fb::Query& q) {
        Executar(q, QStringLiteral("INSERT INTO USERSYS (LOGIN, SENHA, PROTEGER) VALUES (:LOGIN, :SENHA, :PROTEGER)"),
                 [&](fb::Query& insercao) {
                     insercao.setParam(QStringLiteral("LOGIN"), login);
                     insercao.setParam(QStringLiteral("SENHA"), cifrada);
                     insercao.setParam(QStringLiteral("PROTEGER"),
                                       proteger ? QStringLiteral("S") : QStringLiteral("N"));
                 });
    });
}

void CifrarLinhaAntiga(TDADOS& dados, const QString& login, const QString& senha)
{
    // Needed first: the hash does not fit in the old, narrower column. The other plain rows keep
    // working after this, thanks to the mark left on the column.
    AlargarSenha(dados);
    const QString cifrada = Cifrar(senha);
    EmTransacao(dados, [&](fb::Query& q) {
        Executar(q, QStringLiteral("UPDATE USERSYS SET SENHA = :SENHA WHERE LOGIN = :LOGIN"),
                 [&](fb::Query& atualizacao) {
                     atualizacao.setParam(QStringLiteral("SENHA"), cifrada);
                     atualizacao.setParam(QStringLiteral("LOGIN"), login);
                 });
    });
}

}  // namespace UsuariosSistema
