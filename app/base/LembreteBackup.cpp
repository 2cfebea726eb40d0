/*
 * Finds the newest backup that has a matching proof and turns its age into the reminder's text and
 * late flag. UltimoBackupProvado reads the folder, and its result goes to Lembrete, which counts
 * the days with DiasDesde.
 */
#include "base/LembreteBackup.h"

#include "base/ConferenciaBackup.h"
#include "sys/Exception.h"

#include <QDir>
#include <QFileInfo>

std::optional<QDateTime> UltimoBackupProvado(const QString& pasta)
{
    std::optional<QDateTime> ultimo;
    const QFileInfoList backups = QDir(pasta).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files);
    for (const QFileInfo& backup : backups) {
        std::optional<ConferenciaBackup> prova;
        try {
            prova = LerConferencia(backup.filePath());
        } catch (const sys::Exception&) {
            continue;  // a damaged proof proves nothing
        }
        // A size other than the proof's means the file is not the one that was proven, so it does
        // not count.
        if (!prova || prova->tamanho != backup.size())
            continue;
        const QDateTime feito = QFileInfo(ArquivoConferencia(backup.filePath())).lastModified();
        if (!ultimo || feito > *ultimo)
            ultimo = feito;
    }
    return ultimo;
}

int DiasDesde(const QDateTime& quando, const QDateTime& agora)
{
    // Dates are compared, not hours: from 23:50 to 00:10 the next day is 1 day.
    return int(std::max<qint64>(0, quando.date().daysTo(agora.date())));
}

LembreteBackup Lembrete(const std::optional<QDateTime>& ultimo, const QDateTime& agora)
{
    // With 7 days the reminder is not yet late; with 8 it is.
    if (!ultimo)
        return {QString::fromUtf8("Último backup: nenhum"), true};
    const int dias = DiasDesde(*ultimo, agora);
    return {QString::fromUtf8("Último backup: há %1 %2")
                .arg(dias)
                .arg(dias == 1 ? QStringLiteral("dia") : QStringLiteral("dias")),
            dias > DiasSemBackup};
}
