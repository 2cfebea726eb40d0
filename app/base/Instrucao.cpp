/*
 * Builds the SQL text for creating and altering tables; nothing here talks to the server. A
 * create-table statement grows in a list: Cabecalho and Coluna make its lines, AcrescentarChave
 * adds the key, Fechar ends it and Texto joins it. Fechar has to come after the key, or the key
 * line would follow the closing. Lines are recognised by their wording alone, so the builders and
 * the tests share the same marks.
 */
#include "base/Instrucao.h"

#include "dataset/SqlText.h"

#include <QRegularExpression>
#include <algorithm>

namespace Instrucao {

namespace {

const QString MarcaCabecalho = QStringLiteral("CREATE TABLE");
const QString MarcaChave = QStringLiteral("PRIMARY KEY");
const QString Fechamento = QStringLiteral(");");

bool Contem(const QString& linha, const QString& parte)
{
    return linha.contains(parte, Qt::CaseInsensitive);
}

bool EColuna(const QString& linha)
{
    return !Contem(linha, MarcaCabecalho) && !Contem(linha, MarcaChave) && linha != Fechamento;
}

// A column line names its column before the first blank.
bool EColunaDe(const QString& linha, const QString& nome)
{
    return EColuna(linha) && linha.section(QLatin1Char(' '), 0, 0).compare(nome, Qt::CaseInsensitive) == 0;
}

QString Nome(const QString& nome)
{
    return dataset::sqltext::name(nome);
}

QString EntreAspas(QString nome)
{
    // Inner quotes are doubled so that they do not end the name early: A"B becomes "A""B".
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The modifier word after the column's type, never a part of its name; the blank
// before the word stays.
void TirarUnico(QString& linha)
{
    static const QRegularExpression unico(QStringLiteral("\\bUNIQUE\\b"), QRegularExpression::CaseInsensitiveOption);
    // The search starts at the first blank, so a column named UNIQUE keeps its name, while COD
    // INTEGER UNIQUE, becomes COD INTEGER followed by a blank and the comma.
    const qsizetype tipo = linha.indexOf(QLatin1Char(' '));
    if (tipo >= 0)
        linha = linha.left(tipo) + linha.mid(tipo).remove(unico);
}

} // namespace

QString Cabecalho(const QString& tabela)
{
    return MarcaCabecalho + QLatin1Char(' ') + tabela + QStringLiteral(" (");
}

QString Coluna(const QString& nome, const QString& tipoComModificadores)
{
    return nome + QLatin1Char(' ') + tipoComModificadores + QLatin1Char(',');
}

bool TemCabecalho(const QStringList& linhas)
{
    return std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return Contem(l, MarcaCabecalho); });
}

bool TemColuna(const QStringList& linhas, const QString& nome)
{
    return std::any_of(linhas.begin(), linhas.end(), [&](const QString& l) { return EColunaDe(l, nome); });
}

bool JaEChave(const QStringList& linhas, const QString& chave)
{
    // The closing parenthesis right after the name rules out a longer key: PRIMARY KEY (A,B) does
    // not contain PRIMARY KEY (A).
    return Contem(Texto(linhas), MarcaChave + QStringLiteral(" (") + chave + QLatin1Char(')'));
}

void AcrescentarChave(QStringList& linhas, const QString& chave)
{
    for (QString& linha : linhas) {
        if (EColunaDe(linha, chave))
            TirarUnico(linha);  // a key column is unique already
        // The new name goes in before the closing parenthesis: with B, PRIMARY KEY (A) becomes
        // PRIMARY KEY (A,B).
        if (Contem(linha, MarcaChave))
            linha.replace(QLatin1Char(')'), QLatin1Char(',') + chave + QLatin1Char(')'));
    }
    // The new key line carries no comma, unlike a column line, because it is meant to be the last
    // entry before the closing.
    if (std::none_of(linhas.begin(), linhas.end(), [](const QString& l) { return Contem(l, MarcaChave); }))
        linhas << MarcaChave + QStringLiteral(" (") + chave + QLatin1Char(')');
}

void Fechar(QStringList& linhas, bool tirarVirgulaFinal)
{
    // A last line such as NOME VARCHAR(50), would leave a comma just before the closing
    // parenthesis, which SQL does not accept.
    if (tirarVirgulaFinal && !linhas.isEmpty() && linhas.last().endsWith(QLatin1Char(',')))
        linhas.last().chop(1);
    if (!Texto(linhas).contains(Fechamento))
        linhas << Fechamento;
}

QString Texto(const QStringList& linhas)
{
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

QString ExcluirTabela(const QString& tabela)
{
    return QStringLiteral("drop table ") + Nome(tabela);
}

QString ExcluirCampo(const QString& tabela, const QString& campo)
{
    return QStringLiteral("ALTER TABLE ") + Nome(tabela) + QStringLiteral(" DROP ") + Nome(campo);
}

QString IncluirCampo(const QString& tabela, const QString& campo, const QString& tipoComModificadores)
{
    return QStringLiteral("ALTER TABLE ") + Nome(tabela) + QStringLiteral(" ADD ") + EntreAspas(campo)
           + QLatin1Char(' ') + tipoComModificadores + QLatin1Char(';');
}

QString MoverCampo(const QString& tabela, const QString& campo, int posicao)
{
    return QStringLiteral("Alter table ") + Nome(tabela) + QStringLiteral(" Alter Column ") + Nome(campo)
           + QStringLiteral(" Position ") + QString::number(posicao) + QLatin1Char(';');
}

} // namespace Instrucao
