#pragma once

#include <QString>
#include <QStringList>

// The delete statement the browser installs for the open table, and the listing of
// the record it is built on. A row is found by all its columns: the table has no
// notion of a key column.

// "delete from T where A = :OLD_A and B = :OLD_B"; names trimmed of blanks, and in
// double quotes where the server needs them ("1" = :OLD_1); in a parameter's name a
// character no parameter can hold becomes "_" ("C D" = :OLD_C_D).
QString InstrucaoExclusao(const QString& tabela, const QStringList& colunas);
// "A = 7" CR "B = MARIA": one line per column, a single carriage return between lines.
QString DescricaoDoRegistro(const QStringList& colunas, const QStringList& valores);
