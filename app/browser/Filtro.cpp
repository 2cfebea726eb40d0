/*
 * Turns what the user types into filter conditions and those into a parameterised select.
 * NovaCondicao converts the values, CondicoesFiltro writes the conditions and collects the values
 * as parameters, and InstrucaoFiltro puts the table in front. Operators travel as positions in one
 * table, which supplies both the displayed item and the SQL token.
 */
#include "browser/Filtro.h"

#include "dataset/SqlText.h"
#include "sys/Exception.h"
#include "sys/Formats.h"

#include <iterator>

namespace {

struct ItemOperador {
    const char* item;
    const char* token;
};

// The order must follow the Operador enumeration, since its values index this array.
constexpr ItemOperador Operadores[] = {
    {"igual", "="},  {"diferente", "<>"}, {"maior ou igual", ">="},
    {"menor ou igual", "<="}, {"entre", "BETWEEN"}, {"contem", "LIKE"},
};
static_assert(std::size(Operadores) == Operador::Contem + 1);

fb::Value ValorDigitado(const QString& palavraTipo, const QString& texto)
{
    // An empty date stays text instead of being refused, because the second value is empty for
    // operators that take one.
    if (palavraTipo != QLatin1String("DATA") || texto.isEmpty())
        return texto;
    const std::optional<QDate> data = sys::formats().parseDate(texto);
    if (!data)
        throw sys::Exception(QString::fromUtf8("'%1' não é uma data válida").arg(texto));
    return *data;
}

// A pattern is made of text: a date goes in the form the server reads a date with
// slashes, month first (3/5/2024), so a pattern over a date column matches nothing.
QString TextoDoPadrao(const fb::Value& valor)
{
    if (const auto* data = std::get_if<QDate>(&valor))
        return QStringLiteral("%1/%2/%3").arg(data->month()).arg(data->day()).arg(data->year());
    if (const auto* texto = std::get_if<QString>(&valor))
        return *texto;
    return {};
}

} // namespace

const QStringList& ItensOperador()
{
    static const QStringList itens = [] {
        QStringList lista;
        for (const ItemOperador& o : Operadores)
            lista << QLatin1String(o.item);
        return lista;
    }();
    return itens;
}

QString TokenOperador(int posicao)
{
    // Guards the array index: a combo box with nothing chosen gives -1, and the answer is then an
    // empty token.
    if (posicao < Operador::Igual || posicao > Operador::Contem)
        return {};
    return QLatin1String(Operadores[posicao].token);
}

bool UsaSegundoValor(int posicao)
{
    return posicao == Operador::Entre;
}

Condicao NovaCondicao(const QString& campo, const QString& palavraTipo, int operador, const QString& valor1,
                      const QString& valor2)
{
    return Condicao{campo.trimmed(), operador, ValorDigitado(palavraTipo, valor1), ValorDigitado(palavraTipo, valor2)};
}

InstrucaoFiltrada CondicoesFiltro(const Filtro& filtro)
{
    InstrucaoFiltrada instrucao;
    QStringList condicoes;
    // Binds a value and returns its placeholder. The name comes from the number of parameters so
    // far, so numbering runs on across conditions: a range followed by one value gives P1, P2 and
    // P3.
    const auto parametro = [&](const fb::Value& valor) {
        const QString nome = QStringLiteral("P%1").arg(instrucao.parametros.size() + 1);
        instrucao.parametros.emplace_back(nome, valor);
        return QLatin1Char(':') + nome;
    };
    for (const Condicao& c : filtro) {
        const QString campo = dataset::sqltext::name(c.campo);
        switch (c.operador) {
        case Operador::Entre: {
            // Two statements fix the order in which the parameters are added; within one
            // expression, C++ would not promise that the first value becomes the lower bound.
            const QString primeiro = parametro(c.valor1);
            const QString segundo = parametro(c.valor2);
            condicoes << campo + QStringLiteral(" BETWEEN ") + primeiro + QStringLiteral(" AND ") + segundo;
            break;
        }
        case Operador::Contem:
            condicoes << campo + QStringLiteral(" LIKE '%' || ") + parametro(TextoDoPadrao(c.valor1))
                             + QStringLiteral(" || '%'");
            break;
        default:
            condicoes << campo + QLatin1Char(' ') + TokenOperador(c.operador) + QLatin1Char(' ')
                             + parametro(c.valor1);
            break;
        }
    }
    instrucao.sql = condicoes.join(QStringLiteral(" and "));
    return instrucao;
}

InstrucaoFiltrada InstrucaoFiltro(const QString& tabela, const Filtro& filtro)
{
    // Without conditions the text would end in a bare "where"; an empty statement stands for no
    // filter.
    if (filtro.empty())
        return {};
    InstrucaoFiltrada instrucao = CondicoesFiltro(filtro);
    instrucao.sql = QStringLiteral("select * from ") + dataset::sqltext::name(tabela.trimmed())
                  + QStringLiteral(" where ") + instrucao.sql;
    return instrucao;
}

QString LinhaCondicao(const QString& campo, const QString& itemOperador, const QString& valor1,
                      const QString& valor2)
{
    // The second value gets a closing mark alone: 10 and 20 read "10" 20".
    return QStringLiteral("Campo: ") + campo.trimmed() + QLatin1Char(' ') + itemOperador.trimmed()
         + QStringLiteral(" \"") + valor1 + QStringLiteral("\" ") + valor2 + QLatin1Char('"');
}
