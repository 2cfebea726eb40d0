/*
 * Reads, checks and writes the logins of USERSYS, keeping passwords as libsodium hashes while
 * still accepting rows that hold plain text. Confere tells the two kinds apart by the stored
 * text's prefix. Both writers widen the SENHA column if needed, hash, then run their statement.
 * They share the data module's Query and IBTransaction1, so each commit also ends whatever work
 * was open in that transaction.
 */
#include "data/UsuariosSistema.h"

#include "data/DataModule.h"
#include "sys/Exception.h"

#include <sodium.h>

#include <array>
#include <functional>

namespace UsuariosSistema {

namespace {

// The texts libsodium's hashes begin with. Both are longer than the 10 characters an
// older plain row could hold, so no plain password is ever taken for a hash.
constexpr std::array PrefixosHash = {"$argon2id$v=", "$argon2i$v="};

void IniciarSodium()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure. The static
    // keeps the first outcome, so after a failure each later call throws as well.
    static const bool pronto = sodium_init() >= 0;
    if (!pronto)
        throw sys::Exception(QString::fromUtf8("A biblioteca de cifragem de senhas não pôde ser iniciada."));
}

// Runs one statement on the data module's Query and commits; rolls back when refused.
void ExecutarEConfirmar(TDADOS& dados, const QString& sql, const std::function<void(fb::Query&)>& parametros = {})
{
    try {
        dados.Query.close();
        dados.Query.setSql(sql);
        if (parametros)
            parametros(dados.Query);
        dados.Query.execSql();
        // Inside the try because the server may refuse at the commit: Firebird carries out much of
        // an ALTER TABLE only then.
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

int LarguraSenha(TDADOS& dados)
{
    fb::Query& q = dados.Query;
    q.close();
    q.setSql(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = 'USERSYS' AND RF.RDB$FIELD_NAME = 'SENHA'"));
    q.open();
    // With no such column the wanted width is returned, so AlargarSenha changes nothing.
    const int largura = q.next() ? int(q.asInt64(0)) : TamanhoSenha;
    q.close();
    return largura;
}

}  // namespace

QString InstrucaoCriacao()
{
    return QStringLiteral("Create Table USERSYS (\rLOGIN VARCHAR(15) NOT NULL, \rSENHA VARCHAR(%1) NOT NULL, "
                          "\rPROTEGER VARCHAR(1), \rPRIMARY KEY(LOGIN)")
        .arg(TamanhoSenha);
}

// The query must already be open; its rows are read to the end, and choosing the protected ones is
// left to its SQL.
std::vector<Usuario> Ler(fb::Query& consulta)
{
    const int login = consulta.columnIndex(QStringLiteral("LOGIN"));
    const int senha = consulta.columnIndex(QStringLiteral("SENHA"));
    std::vector<Usuario> usuarios;
    while (consulta.next())
        usuarios.push_back({consulta.asString(login), consulta.asString(senha)});
    return usuarios;
}

QString Cifrar(const QString& senha)
{
    IniciarSodium();
    const QByteArray texto = senha.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // A random salt goes into each hash, so the same password gives a different text every time;
    // compare through Confere, not with ==.
    if (crypto_pwhash_str(hash, texto.constData(), texto.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw sys::Exception(QString::fromUtf8("Memória insuficiente para cifrar a senha."));
    return QString::fromLatin1(hash);
}

bool EmTexto(const QString& guardada)
{
    for (const char* prefixo : PrefixosHash)
        if (guardada.startsWith(QLatin1String(prefixo)))
            return false;
    return true;
}

bool Confere(const QString& guardada, const QString& digitada)
{
    if (EmTexto(guardada))
        return guardada == digitada;
    IniciarSodium();
    const QByteArray hash = guardada.toLatin1();
    // Must be the same encoding as in Cifrar: "ç" is two bytes in UTF-8 but one in Latin-1, and
    // the hash would not match.
    const QByteArray texto = digitada.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), texto.constData(), texto.size()) == 0;
}

void AlargarSenha(TDADOS& dados)
{
    // Committed on its own before the row is written, since a hash does not fit a narrower column.
    if (LarguraSenha(dados) < TamanhoSenha)
        ExecutarEConfirmar(dados,
                           QStringLiteral("ALTER TABLE USERSYS ALTER COLUMN SENHA TYPE VARCHAR(%1)").arg(TamanhoSenha));
}

void Gravar(TDADOS& dados, const QString& login, const QString& senha, bool proteger)
{
    AlargarSenha(dados);
    const QString cifrada = Cifrar(senha);
    // LOGIN is the primary key, so a login that already exists is refused, rolled back and
    // reported to the caller.
    ExecutarEConfirmar(
        dados, QStringLiteral("INSERT INTO USERSYS (LOGIN, SENHA, PROTEGER) VALUES (:LOGIN, :SENHA, :PROTEGER)"),
        [&](fb::Query& q) {
            q.setParam(QStringLiteral("LOGIN"), login);
            q.setParam(QStringLiteral("SENHA"), cifrada);
            q.setParam(QStringLiteral("PROTEGER"), proteger ? QStringLiteral("S") : QStringLiteral("N"));
        });
}

void CifrarLinhaAntiga(TDADOS& dados, const QString& login, const QString& senha)
{
    AlargarSenha(dados);
    const QString cifrada = Cifrar(senha);
    // PROTEGER is left as it was, so the row goes on asking for a login.
    ExecutarEConfirmar(dados, QStringLiteral("UPDATE USERSYS SET SENHA = :SENHA WHERE LOGIN = :LOGIN"),
                       [&](fb::Query& q) {
                           q.setParam(QStringLiteral("SENHA"), cifrada);
                           q.setParam(QStringLiteral("LOGIN"), login);
                       });
}

}  // namespace UsuariosSistema
