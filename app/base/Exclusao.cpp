#include "base/Exclusao.h"

#include "dataset/SqlText.h"

namespace {

// A parameter's name holds letters, digits, "_" and "$" only; the data set binds each
// comparison's value by the column it names, so the name need not be the column's own.
QString NomeDeParametro(const QString& coluna)
{
    QString nome = coluna;
    for (QChar& c : nome)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('$'))
            c = QLatin1Char('_');
    return QStringLiteral("OLD_") + nome;
}

} // namespace

QString InstrucaoExclusao(const QString& tabela, const QStringList& colunas)
{
    QStringList condicoes;
    for (const QString& coluna : colunas)
        condicoes << dataset::sqltext::name(coluna.trimmed()) + QStringLiteral(" = :") + NomeDeParametro(coluna.trimmed());
    return QStringLiteral("delete from ") + dataset::sqltext::name(tabela.trimmed()) + QStringLiteral(" where ")
         + condicoes.join(QStringLiteral(" and "));
}

QString DescricaoDoRegistro(const QStringList& colunas, const QStringList& valores)
{
    QStringList linhas;
    for (qsizetype i = 0; i < colunas.size(); ++i)
        linhas << colunas[i].trimmed() + QStringLiteral(" = ") + valores.value(i);
    return linhas.join(QLatin1Char('\r'));
}
