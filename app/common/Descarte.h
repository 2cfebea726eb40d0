#pragma once

#include <QString>

namespace dataset { class ClientDataSet; }

// Nothing typed is dropped without a word: before a command throws away the work of
// the record set (another table, a new filter, closing the browser, leaving the
// program) the user is asked.

// A record is being edited or inserted, or a change has not reached the server.
bool TemAlteracoes(const dataset::ClientDataSet& dados);

// When `dados` holds work not stored, asks "Existem alterações não gravadas em T.
// Deseja descartá-las?" (Yes and No, No by default). True when there is nothing to lose
// or the user agreed to lose it; the caller then drops it.
bool PodeDescartar(const dataset::ClientDataSet& dados, const QString& tabela);
