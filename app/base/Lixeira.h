#pragma once

#include "fb/Value.h"
#include "sys/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace fb {
struct Column;
class Database;
class Query;
class Transaction;
}  // namespace fb

// The trash: every record deleted by the program is kept in the database's own table
// LIXEIRA, written in the transaction of its deletion, until it is restored into its
// table or removed for good. Every desktop of the shop sees the same trash.
//
// The table (made on first need, with the generator GEN_LIXEIRA for its ID):
//   ID BIGINT, TABELA VARCHAR(31), EXCLUIDO_EM TIMESTAMP (the server's clock),
//   USUARIO VARCHAR(63), DESCRICAO VARCHAR(500) (the record as the deletion question
//   lists it, cut at 500 characters), REGISTRO BLOB SUB_TYPE TEXT (below).
//
// REGISTRO is text: the first line "TABLARO registro 1", then one line per column,
// ended by LF, of four fields separated by TAB:
//   name   TAB  declared type  TAB  kind  TAB  value
// where kind says how the value is written:
//   NULO     (value empty)            TEXTO    the text itself
//   INTEIRO  decimal digits           DECIMAL  exact digits with "." ("-0.05")
//   DUPLO    17 significant digits    LOGICO   "true" or "false"
//   DATA     yyyy-MM-dd               HORA     HH:mm:ss.ffff (1/10000 s, as the server)
//   MOMENTO  yyyy-MM-dd HH:mm:ss.ffff BINARIO  base64 of the bytes
// In every field a backslash is written "\\", a TAB "\t", a CR "\r" and a LF "\n",
// so memos with line breaks stay on their line and come back byte for byte.
namespace Lixeira {

extern const QString Tabela;   // "LIXEIRA"
extern const QString Gerador;  // "GEN_LIXEIRA"

// One column of a deleted record.
struct Campo {
    QString nome;
    QString tipo;  // "VARCHAR(50)", "NUMERIC(18,2)" (the storage's precision), "BLOB SUB_TYPE TEXT"...
    fb::Value valor;
    bool operator==(const Campo&) const = default;
};

QString TipoDeclarado(const fb::Column& coluna);
// The columns that belong to a table, with their values (expressions are left out).
std::vector<Campo> CamposDe(const std::vector<fb::Column>& colunas, const std::vector<fb::Value>& valores);

QString Codificar(const std::vector<Campo>& campos);
// Throws sys::Exception when the text is not such a record.
std::vector<Campo> Decodificar(const QString& texto);

// A value as the deletion question shows it when no screen described the record.
QString TextoDoValor(const fb::Value& valor);
QString Descricao(const std::vector<Campo>& campos);

// Makes the table and its generator when missing, in a transaction of its own (a table
// made in a transaction cannot take rows in that same transaction). Another desktop
// making it at the same moment is no failure.
void Garantir(fb::Database& banco);
// True when the database holds the trash table.
bool Existe(fb::Query& consulta);

// Writes the deleted record in `transacao`, the deletion's own; throws sys::Exception
// with the reason in Portuguese, so that the caller undoes the deletion.
void Gravar(fb::Transaction& transacao, const QString& tabela, const QString& usuario, const QString& descricao,
            const std::vector<Campo>& campos);

// The desktop's user name (for a database without logins).
QString UsuarioDaMaquina();

struct Item {
    qint64 id = 0;
    QString tabela;
    QDateTime excluidoEm;
    QString usuario;
    QString descricao;
};
// Newest first; only `tabela`'s when given. Empty when there is no trash yet.
std::vector<Item> Listar(fb::Query& consulta, const QString& tabela = {});
// The tables that have records in the trash, in name order.
QStringList TabelasNaLixeira(fb::Query& consulta);

// The records kept longer than `dias` days by the server's clock: how many, and their
// removal (committed).
qint64 ContarAntigos(fb::Query& consulta, int dias);
void RemoverAntigos(fb::Database& banco, int dias);

// A restore or removal that cannot be done; the message names the cause and says that
// the record stays in the trash.
class Recusa : public sys::Exception {
public:
    using sys::Exception::Exception;
};

// Puts the record back into its table with every value as it was and takes it out of
// the trash, in one transaction of its own; returns the table's name. A record that
// another desktop restored or removed meanwhile, a table gone, a column dropped, a
// NOT NULL column added since, a key taken: Recusa, nothing changed.
QString Restaurar(fb::Database& banco, qint64 id);
// Removes one record for good; Recusa when it is not there any more.
void ExcluirDefinitivamente(fb::Database& banco, qint64 id);
// Removes every record (of `tabela` only, when given); how many went.
qint64 Esvaziar(fb::Database& banco, const QString& tabela = {});

}  // namespace Lixeira
