#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// The proof that goes with each backup the program makes: what the file was when it
// was written, and how many records of each table the server's backup job wrote into
// it. A restore is proven by comparing with it, since the server restores a backup cut
// short without any error (its later tables simply come back empty).
struct ConferenciaBackup {
    qint64 tamanho = 0;
    QByteArray sha256;                // in hexadecimal
    QMap<QString, qint64> registros;  // table name: records written

    bool operator==(const ConferenciaBackup&) const = default;
};

// Beside "N.fbk": "N.fbk.conferencia".
QString ArquivoConferencia(const QString& backup);

// The records of each table as a job's verbose lines report them: "writing data for
// table T" then "N records written" for a backup, "restoring data for table T" then
// "N records restored" for a restore (a long table reports a running count first; the
// last line counts). A restore names no table without records.
QMap<QString, qint64> RegistrosGravados(const QStringList& linhas);
QMap<QString, qint64> RegistrosRestaurados(const QStringList& linhas);
// The server's closing line of each job: a job that stopped early has none.
bool BackupTerminou(const QStringList& linhas);
bool RestauracaoTerminou(const QStringList& linhas);

// The size and SHA-256 of `arquivo` with the given counts; throws sys::Exception with
// the system's reason when it cannot be read.
ConferenciaBackup ConferenciaDoArquivo(const QString& arquivo, const QMap<QString, qint64>& registros);

QByteArray TextoConferencia(const ConferenciaBackup& conferencia);
// Empty when the text is no proof of this program (damaged, or another file).
std::optional<ConferenciaBackup> LerTextoConferencia(const QByteArray& texto);

// The proof of `backup` read from beside it: empty when there is none; a file there
// that cannot be read or is no proof throws sys::Exception.
std::optional<ConferenciaBackup> LerConferencia(const QString& backup);

// True when `arquivo` is still the file the proof describes, byte for byte.
bool ArquivoConfere(const QString& arquivo, const ConferenciaBackup& conferencia);

// The tables whose records differ between the proof and what was counted (a table
// missing on one side counts as a difference), in name order.
QStringList TabelasDivergentes(const QMap<QString, qint64>& esperado, const QMap<QString, qint64>& contado);
