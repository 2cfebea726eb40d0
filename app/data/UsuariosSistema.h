#pragma once

#include <QString>
#include <vector>

class TDADOS;
namespace fb {
class Query;
}

// The protected logins: the table USERSYS and how its passwords are kept. A password
// is stored as a salted slow hash in self-describing text (Argon2id, libsodium's
// string form). Rows written before that hold the password as typed, in a column made
// before hashing existed; they keep working and are stored hashed after their next
// good login. Nothing else that a row may hold ever lets anyone in.
namespace UsuariosSistema {

// Room for the hash text; older tables held the plain password in VARCHAR(10).
inline constexpr int TamanhoSenha = 128;

// The table's definition without its closing line, which the designer adds.
QString InstrucaoCriacao();

struct Usuario {
    QString LOGIN;
    QString SENHA;              // as stored: a hash, the plain text of an older row, or anything else
    bool colunaAntiga = false;  // SENHA's column was made before passwords were hashed
};

// The protected rows (PROTEGER 'S') of the database `dados` is connected to, read
// through its IBS; none when it has no USERSYS. Throws when the table cannot be read.
std::vector<Usuario> Protegidos(TDADOS& dados);

// How a stored password is kept.
enum class Forma {
    Cifrada,      // an Argon2id hash
    TextoAntigo,  // typed text of at least one character, in a column made before hashing
    Nenhuma,      // matches nothing: NULL, empty, another scheme's hash, text in a hash-era column
};
Forma FormaGuardada(const QString& guardada, bool colunaAntiga);

// The stored form of a password.
QString Cifrar(const QString& senha);
// `digitada` is the password kept in `guardada` (older plain text compares exactly).
bool Confere(const QString& guardada, const QString& digitada, bool colunaAntiga = false);

// Widens an older, narrower SENHA column so that it holds a hash, marking it as one that
// may still hold older plain rows; committed.
void AlargarSenha(TDADOS& dados);
// Inserts one login with its password hashed and commits; rolls back when refused.
void Gravar(TDADOS& dados, const QString& login, const QString& senha, bool proteger);
// Stores an older row's password hashed (widening the column first); committed.
void CifrarLinhaAntiga(TDADOS& dados, const QString& login, const QString& senha);

}  // namespace UsuariosSistema
