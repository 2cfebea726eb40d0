#pragma once

#include <QString>
#include <vector>

class TDADOS;
namespace fb {
class Query;
}

// The protected logins: the table USERSYS and how its passwords are kept. A password
// is stored as a salted slow hash in self-describing text (Argon2id, libsodium's
// string form). Rows written before that hold the password as typed; they keep
// working and are stored hashed after their next good login.
namespace UsuariosSistema {

// Room for the hash text; older tables held the plain password in VARCHAR(10).
inline constexpr int TamanhoSenha = 128;

// The table's definition without its closing line, which the designer adds.
QString InstrucaoCriacao();

struct Usuario {
    QString LOGIN;
    QString SENHA;  // as stored: a hash, or the plain text of an older row
};

// Every row of an open query over USERSYS.
std::vector<Usuario> Ler(fb::Query& consulta);

// The stored form of a password.
QString Cifrar(const QString& senha);
// The stored value is the plain text of an older row, not a hash.
bool EmTexto(const QString& guardada);
// `digitada` is the password kept in `guardada` (a plain older row compares exactly).
bool Confere(const QString& guardada, const QString& digitada);

// Widens an older, narrower SENHA column so that it holds a hash; committed.
void AlargarSenha(TDADOS& dados);
// Inserts one login with its password hashed and commits; rolls back when refused.
void Gravar(TDADOS& dados, const QString& login, const QString& senha, bool proteger);
// Stores an older row's password hashed (widening the column first); committed.
void CifrarLinhaAntiga(TDADOS& dados, const QString& login, const QString& senha);

}  // namespace UsuariosSistema
