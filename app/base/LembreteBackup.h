#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The main window's reminder to back up: how long ago the newest proven backup of the
// backup folder was made.

// When the newest proven backup in `pasta` was made: a ".fbk" whose proof lies beside
// it, reads as one and gives the file's size (its time is the proof's, written as the
// backup ended). Empty when there is none. The hash is not computed here: a restore
// checks it.
std::optional<QDateTime> UltimoBackupProvado(const QString& pasta);

// Calendar days from `quando` to `agora`; never below 0 (a clock set back).
int DiasDesde(const QDateTime& quando, const QDateTime& agora);

struct LembreteBackup {
    QString texto;          // "Último backup: há 3 dias", "há 1 dia", "nenhum"
    bool atrasado = false;  // more than DiasSemBackup days, or none at all
};
inline constexpr int DiasSemBackup = 7;

LembreteBackup Lembrete(const std::optional<QDateTime>& ultimo, const QDateTime& agora);
