#pragma once

#include "dataset/Provider.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <vector>

// The browser's filter: conditions added one at a time, applied together by the
// server in one statement whose values are all bound parameters.

namespace Operador {
// Positions of the operator list "Comboopcao".
enum Posicao : int { Igual, Diferente, MaiorOuIgual, MenorOuIgual, Entre, Contem };
} // namespace Operador

// "igual", "diferente", "maior ou igual", "menor ou igual", "entre", "contem", in list order.
const QStringList& ItensOperador();
// The token of the operator at `posicao`: "=", "<>", ">=", "<=", "BETWEEN", "LIKE".
QString TokenOperador(int posicao);
// Only "entre" takes a second value.
bool UsaSegundoValor(int posicao);

// One condition: a column, the operator's position and its values. A DATA column's
// values are dates, a number column's exact numbers; every other value (and every
// "contem" pattern) is the text as typed, for the server to convert.
struct Condicao {
    QString campo;
    int operador = Operador::Igual;
    fb::Value valor1;
    fb::Value valor2;
};
using Filtro = std::vector<Condicao>;

// The condition typed into the group: for a column whose type word is "DATA" each
// non-empty value is read in the short date format (a text that is not a date fails
// with the date reader's message); for "INTEIRO", "VALOR" and "NUMERO" each value but a
// "contem" pattern is read as a number ("1.234,5"; anything else fails with
// "'X' não é um número válido"); other values stay as typed. The second value is read
// only for "entre".
Condicao NovaCondicao(const QString& campo, const QString& palavraTipo, int operador, const QString& valor1,
                      const QString& valor2);

// The statement of the whole filter: every column of `tabela`, only the rows that meet
// every condition, joined by "and" in the order added; values as :P1, :P2, ..., each
// cast to its own type (a text to VARCHAR(8191), a number to NUMERIC(18,its decimals));
// names in double quotes wherever the server needs them.
struct InstrucaoFiltrada {
    QString sql;
    dataset::Params parametros;
};
InstrucaoFiltrada InstrucaoFiltro(const QString& tabela, const Filtro& filtro);
// The whole table, as the browser opens it.
QString InstrucaoTabela(const QString& tabela);
// The conditions alone, as that statement's "where" holds them (empty for no filter).
InstrucaoFiltrada CondicoesFiltro(const Filtro& filtro);

// The line the condition list shows: Campo: NOME igual "JOAO" "
QString LinhaCondicao(const QString& campo, const QString& itemOperador, const QString& valor1,
                      const QString& valor2);
