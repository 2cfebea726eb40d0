#include "base/Filtro.h"

#include "dataset/SqlText.h"
#include "sys/Exception.h"
#include "sys/Formats.h"

#include <iterator>

namespace {

struct ItemOperador {
    const char* item;
    const char* token;
};

// The most decimals a typed number may have (the server's exact numbers hold 18 digits).
constexpr int MaximoDeCasas = 18;

constexpr ItemOperador Operadores[] = {
    {"igual", "="},  {"diferente", "<>"}, {"maior ou igual", ">="},
    {"menor ou igual", "<="}, {"entre", "BETWEEN"}, {"contem", "LIKE"},
};
static_assert(std::size(Operadores) == Operador::Contem + 1);

bool PalavraNumerica(const QString& palavraTipo)
{
    return palavraTipo == QLatin1String("INTEIRO") || palavraTipo == QLatin1String("VALOR")
        || palavraTipo == QLatin1String("NUMERO");
}

// A number read in the program's own format ("1.234,5", "1,5"), exactly, with the
// decimals as typed: the server compares it with the column's value as it stands.
fb::Decimal NumeroDigitado(const QString& texto)
{
    const qsizetype separador = texto.lastIndexOf(sys::formats().decimalSeparator());
    const int casas = separador < 0 ? 0 : int(texto.size() - separador - 1);
    const std::optional<std::int64_t> unidades =
        casas <= MaximoDeCasas ? sys::formats().parseDecimal(texto, casas) : std::nullopt;
    if (!unidades)
        throw sys::Exception(QString::fromUtf8("'%1' não é um número válido").arg(texto));
    return fb::Decimal{*unidades, casas};
}

fb::Value ValorDigitado(const QString& palavraTipo, int operador, const QString& texto)
{
    if (operador != Operador::Contem && PalavraNumerica(palavraTipo))
        return NumeroDigitado(texto);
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

// A bare parameter takes the column's own type, so a text longer than the column
// would be refused by the server ("string right truncation") and a number with more
// decimals than the column rounded to it. Typed in the value's own type, a longer text
// simply matches nothing and a number compares exactly. 8191 characters fit the
// server's limit in every character set (4 bytes each in UTF8).
QString ParametroComTipo(const QString& parametro, const fb::Value& valor)
{
    if (std::holds_alternative<QString>(valor))
        return QStringLiteral("CAST(%1 AS VARCHAR(8191))").arg(parametro);
    if (const auto* numero = std::get_if<fb::Decimal>(&valor))
        return QStringLiteral("CAST(%1 AS NUMERIC(18,%2))").arg(parametro).arg(numero->digits);
    return parametro;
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
    const fb::Value segundo = UsaSegundoValor(operador) ? ValorDigitado(palavraTipo, operador, valor2) : valor2;
    return Condicao{campo.trimmed(), operador, ValorDigitado(palavraTipo, operador, valor1), segundo};
}

InstrucaoFiltrada CondicoesFiltro(const Filtro& filtro)
{
    InstrucaoFiltrada instrucao;
    QStringList condicoes;
    const auto parametro = [&](const fb::Value& valor) {
        const QString nome = QStringLiteral("P%1").arg(instrucao.parametros.size() + 1);
        instrucao.parametros.emplace_back(nome, valor);
        return ParametroComTipo(QLatin1Char(':') + nome, valor);
    };
    for (const Condicao& c : filtro) {
        const QString campo = dataset::sqltext::name(c.campo);
        switch (c.operador) {
        case Operador::Entre: {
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
    if (filtro.empty())
        return {};
    InstrucaoFiltrada instrucao = CondicoesFiltro(filtro);
    instrucao.sql = InstrucaoTabela(tabela) + QStringLiteral(" where ") + instrucao.sql;
    return instrucao;
}

QString InstrucaoTabela(const QString& tabela)
{
    return QStringLiteral("select * from ") + dataset::sqltext::name(tabela.trimmed());
}

QString LinhaCondicao(const QString& campo, const QString& itemOperador, const QString& valor1,
                      const QString& valor2)
{
    return QStringLiteral("Campo: ") + campo.trimmed() + QLatin1Char(' ') + itemOperador.trimmed()
         + QStringLiteral(" \"") + valor1 + QStringLiteral("\" ") + valor2 + QLatin1Char('"');
}
