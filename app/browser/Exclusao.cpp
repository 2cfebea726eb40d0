/*
 * Builds the delete statement that finds a record by its old column values, and the text that
 * describes the record to the user.
 */
#include "browser/Exclusao.h"

#include "dataset/SqlText.h"

QString InstrucaoExclusao(const QString& tabela, const QStringList& colunas)
{
    QStringList condicoes;
    for (const QString& coluna : colunas)
        condicoes << dataset::sqltext::name(coluna.trimmed()) + QStringLiteral(" = :OLD_") + coluna.trimmed();
    return QStringLiteral("delete from ") + dataset::sqltext::name(tabela.trimmed()) + QStringLiteral(" where ")
         + condicoes.join(QStringLiteral(" and "));
}

QString DescricaoDoRegistro(const QStringList& colunas, const QStringList& valores)
{
    QStringList linhas;
    // value(i) gives an empty string past the end, so a shorter value list is harmless.
    for (qsizetype i = 0; i < colunas.size(); ++i)
        linhas << colunas[i].trimmed() + QStringLiteral(" = ") + valores.value(i);
    return linhas.join(QLatin1Char('\r'));
}
