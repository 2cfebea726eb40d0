#pragma once

#include <QString>

namespace dataset {
class DataSource;
class Field;
} // namespace dataset

// The routines the browser, the editing screens and the backup window share.

// Checks a Brazilian taxpayer number as typed or stored: the mask literals ".", "-"
// and "/" are removed first, then more than 11 characters go to the CNPJ check and
// the rest to the CPF check. A text of nothing but literals is a blank document.
void ValidaDocumento(const QString& texto);
// True when the check digits are right; otherwise the warning beep, the message and
// false. A character that is not a digit where a digit is read throws the
// conversion error "'x' is not a valid integer value".
bool ValidaCPF(const QString& texto);
bool ValidaCNPJ(const QString& texto);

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
