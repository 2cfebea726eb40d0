#pragma once

#include <QString>

namespace dataset {
class DataSource;
class Field;
}  // namespace dataset

// The column rules that need no window: the check digits of taxpayer numbers, the
// look-up of a document among the cached records and the money sum of a column.

// The text without the mask literals ".", "-" and "/".
QString SemPontuacao(const QString& texto);
// True when the check digits of a CPF (11 digits) or CNPJ (14 digits) are right, the
// literals aside. A character that is not a digit where a digit is read throws the
// conversion error "'x' is not a valid integer value".
bool CpfConfere(const QString& texto);
bool CnpjConfere(const QString& texto);

// The position (in the current order) of the first record but `exceto` whose column
// `campo` holds the same document as `documento`, the literals ".", "-" and "/" aside;
// -1 when there is none. Reads the cached records only.
int RegistroComDocumento(const dataset::Field& campo, const QString& documento, int exceto);

// The money sum of one column over every record of the data source's record set, as
// "R$ 1.234,50" (regional separators, rounded half away from zero to two decimals).
// Exact: the values are added as scaled integers that no table can overflow. The
// cursor does not move, so the sum can be taken while a record is being stored; a
// value that is no amount throws the field's conversion error.
QString SomaColuna(const QString& coluna, const dataset::DataSource& fonte);
