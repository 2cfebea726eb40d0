/*
 * Decides whether pending work in a record set may be dropped: with no open edit and no unsent
 * change it agrees at once, otherwise the user's answer decides.
 */
#include "common/Descarte.h"

#include "dataset/ClientDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>

bool TemAlteracoes(const dataset::ClientDataSet& dados)
{
    return dados.Editing() || dados.ChangeCount() > 0;
}

bool PodeDescartar(const dataset::ClientDataSet& dados, const QString& tabela)
{
    if (!TemAlteracoes(dados))
        return true;
    return sys::Confirm(QApplication::applicationDisplayName(),
                        QString::fromUtf8("Existem alterações não gravadas em %1. Deseja descartá-las?").arg(tabela),
                        sys::ButtonNo);
}
