#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace fb { class Query; }

// What the server's catalogue says of the user's tables. Each read runs on a
// statement component the caller names (the data module's, or a test's own) and
// closes it again once every row is read.
namespace Catalogo {

// One column of a table as the server stores it.
struct Coluna {
    QString nome;
    int tipo = 0;    // RDB$FIELD_TYPE: 37 VARCHAR, 8 INTEGER, 12 DATE, 16 64-bit, 261 BLOB...
    int escala = 0;  // minus the digits after the point of a scaled integer
    int tamanho = 0; // characters of a text, digits of a NUMERIC or DECIMAL, 0 otherwise
    bool obrigatoria = false;  // NOT NULL
};

// The user tables, neither views nor system tables, in the order the server gives them.
QStringList Tabelas(fb::Query& consulta);
// The same without the program's own trash table, for the lists the user chooses from.
QStringList TabelasDoUsuario(fb::Query& consulta);
// The columns of `tabela` (its exact stored name) in the table's column order.
std::vector<Coluna> Colunas(fb::Query& consulta, const QString& tabela);
// The columns of the primary key of `tabela` in key order; empty when it has none.
QStringList ChavePrimaria(fb::Query& consulta, const QString& tabela);

} // namespace Catalogo
