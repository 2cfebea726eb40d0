/*
 * Keeps a record beside a backup file, with its size, SHA-256 and row count per table, and checks
 * files and restores against it. The counts come from the lines of the gbak log: RegistrosGravados
 * reads those of a backup, RegistrosRestaurados those of a restore, and TabelasDivergentes
 * compares two such maps. ConferenciaDoArquivo makes the record, TextoConferencia and
 * LerTextoConferencia turn it into text and back, and ArquivoConfere tests a file against it. The
 * writer and the reader must change together, since the reader accepts just the layout the writer
 * gives.
 */
#include "base/ConferenciaBackup.h"

#include "sys/Exception.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Compared exactly when a record is read, so changing it makes LerConferencia reject the records
// already written.
const QByteArray Cabecalho = QByteArrayLiteral("TABLARO conferencia de backup 1");

// The job's lines, each with the "gbak:" the command line puts before them or without.
QMap<QString, qint64> Registros(const QStringList& linhas, const QString& inicioDaTabela, const QString& contagem)
{
    const QRegularExpression tabela(QStringLiteral("^(?:gbak:)?\\s*%1 (.+?)\\s*$").arg(inicioDaTabela));
    const QRegularExpression registros(QStringLiteral("^(?:gbak:)?\\s*(\\d+) %1\\s*$").arg(contagem));
    QMap<QString, qint64> porTabela;
    QString atual;
    for (const QString& linha : linhas) {
        if (const QRegularExpressionMatch achada = tabela.match(linha); achada.hasMatch()) {
            atual = achada.captured(1);
            // Starts at 0 so that a table whose data has no count line is still listed, as empty.
            porTabela.insert(atual, 0);
        } else if (const QRegularExpressionMatch conta = registros.match(linha); conta.hasMatch() && !atual.isEmpty()) {
            // A count replaces the one before it and is not added: after "writing data for table
            // CLIENTES", the lines "100 records written" and "250 records written" leave 250.
            porTabela.insert(atual, conta.captured(1).toLongLong());
        } else {
            atual.clear();  // the table's data ended: later counts are not its own
        }
    }
    return porTabela;
}

bool TemLinha(const QStringList& linhas, const QString& texto)
{
    for (const QString& linha : linhas)
        if (linha.contains(texto))
            return true;
    return false;
}

QByteArray Sha256(const QString& arquivo)
{
    QFile leitura(arquivo);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The read error is tested as well as the result of addData, so that a file read in part does
    // not yield a hash.
    if (!leitura.open(QIODevice::ReadOnly) || !hash.addData(&leitura) || leitura.error() != QFileDevice::NoError)
        throw sys::Exception(arquivo + QStringLiteral(": ") + leitura.errorString());
    // toHex gives 64 lowercase digits, the form the sha256 pattern in LerTextoConferencia
    // requires.
    return hash.result().toHex();
}

}  // namespace

QString ArquivoConferencia(const QString& backup)
{
    return backup + QStringLiteral(".conferencia");
}

QMap<QString, qint64> RegistrosGravados(const QStringList& linhas)
{
    return Registros(linhas, QStringLiteral("writing data for table"), QStringLiteral("records written"));
}

QMap<QString, qint64> RegistrosRestaurados(const QStringList& linhas)
{
    return Registros(linhas, QStringLiteral("restoring data for table"), QStringLiteral("records restored"));
}

bool BackupTerminou(const QStringList& linhas)
{
    // gbak's closing line, looked for as part of a line so that a prefix before it does not
    // matter.
    return TemLinha(linhas, QStringLiteral("closing file, committing, and finishing"));
}

bool RestauracaoTerminou(const QStringList& linhas)
{
    return TemLinha(linhas, QStringLiteral("finishing, closing, and going home"));
}

ConferenciaBackup ConferenciaDoArquivo(const QString& arquivo, const QMap<QString, qint64>& registros)
{
    // The file is read twice, for size and for hash, so it must be complete and no longer
    // changing.
    return {QFileInfo(arquivo).size(), Sha256(arquivo), registros};
}

QByteArray TextoConferencia(const ConferenciaBackup& conferencia)
{
    QByteArray texto = Cabecalho + '\n';
    texto += "tamanho " + QByteArray::number(conferencia.tamanho) + '\n';
    texto += "sha256 " + conferencia.sha256 + '\n';
    // The count goes before the name because a name may hold spaces: "tabela 5 MINHA TABELA"
    // splits at the first space after the number. QMap iterates by key, so equal records give
    // equal text.
    for (auto tabela = conferencia.registros.cbegin(); tabela != conferencia.registros.cend(); ++tabela)
        texto += "tabela " + QByteArray::number(tabela.value()) + ' ' + tabela.key().toUtf8() + '\n';
    return texto;
}

std::optional<ConferenciaBackup> LerTextoConferencia(const QByteArray& texto)
{
    static const QRegularExpression tamanho(QStringLiteral("^tamanho (\\d+)$"));
    static const QRegularExpression sha256(QStringLiteral("^sha256 ([0-9a-f]{64})$"));
    static const QRegularExpression tabela(QStringLiteral("^tabela (\\d+) (.+)$"));
    const QStringList linhas = QString::fromUtf8(texto).split(QLatin1Char('\n'));
    // The final newline leaves an empty last item, so a record without tables splits into four:
    // heading, size, hash and the empty one. A text cut in the middle of a line ends in a
    // non-empty item and is refused.
    if (linhas.size() < 4 || linhas.front() != QLatin1String(Cabecalho) || !linhas.back().isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch doTamanho = tamanho.match(linhas[1]);
    const QRegularExpressionMatch doHash = sha256.match(linhas[2]);
    if (!doTamanho.hasMatch() || !doHash.hasMatch())
        return std::nullopt;
    ConferenciaBackup conferencia{doTamanho.captured(1).toLongLong(), doHash.captured(1).toLatin1(), {}};
    // Stops before the empty last item.
    for (qsizetype i = 3; i + 1 < linhas.size(); ++i) {
        const QRegularExpressionMatch daTabela = tabela.match(linhas[i]);
        if (!daTabela.hasMatch())
            return std::nullopt;
        conferencia.registros.insert(daTabela.captured(2), daTabela.captured(1).toLongLong());
    }
    return conferencia;
}

std::optional<ConferenciaBackup> LerConferencia(const QString& backup)
{
    QFile arquivo(ArquivoConferencia(backup));
    // No record at all gives nullopt, which callers can tell from a record that cannot be read or
    // understood: that throws.
    if (!arquivo.exists())
        return std::nullopt;
    if (!arquivo.open(QIODevice::ReadOnly))
        throw sys::Exception(arquivo.fileName() + QStringLiteral(": ") + arquivo.errorString());
    const std::optional<ConferenciaBackup> conferencia = LerTextoConferencia(arquivo.readAll());
    if (!conferencia)
        throw sys::Exception(QString::fromUtf8("%1 não é um arquivo de conferência de backup").arg(arquivo.fileName()));
    return conferencia;
}

bool ArquivoConfere(const QString& arquivo, const ConferenciaBackup& conferencia)
{
    // The size is compared first, which spares hashing a large file whose size already differs.
    return QFileInfo(arquivo).size() == conferencia.tamanho && Sha256(arquivo) == conferencia.sha256;
}

QStringList TabelasDivergentes(const QMap<QString, qint64>& esperado, const QMap<QString, qint64>& contado)
{
    QStringList divergentes;
    // A missing table reads as -1, which no count equals, so a table expected with 0 rows is still
    // reported when it is absent.
    for (auto tabela = esperado.cbegin(); tabela != esperado.cend(); ++tabela)
        if (contado.value(tabela.key(), -1) != tabela.value())
            divergentes.append(tabela.key());
    // Adds just the tables that were not expected; those in both maps were compared above, so no
    // name is listed twice.
    for (auto tabela = contado.cbegin(); tabela != contado.cend(); ++tabela)
        if (!esperado.contains(tabela.key()))
            divergentes.append(tabela.key());
    divergentes.sort();
    return divergentes;
}
