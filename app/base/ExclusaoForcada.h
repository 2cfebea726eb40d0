#pragma once

#include "base/Filtro.h"
#include "fb/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace fb { class Query; }

// The deletion of the current record by its position (F4). The position is counted
// in the grid, the statement counts on the server; the two orders may differ (the
// grid orders text in Brazilian Portuguese order, the server by bytes; ties fall
// either way), so the statement returns the row it deleted and the deletion stands
// only when that row is the current record.

// "delete from T [where <the applied filter>] [order by A, B] rows(N) to N
// returning C1, C2": `ordenacao` is the ordering as the browser keeps it ("A;B",
// empty for none), `devolvidas` the columns the check compares.
InstrucaoFiltrada InstrucaoExclusaoPosicional(const QString& tabela, const QString& ordenacao, const Filtro& filtro,
                                              int posicao, const QStringList& devolvidas);

// Runs `instrucao` on `consulta` inside a savepoint of its transaction (started
// here when none is active) and keeps the deletion only when exactly one row went
// and its returned columns equal `atual`; otherwise the savepoint is rolled back and
// the answer is false. A refused statement rolls back to the savepoint and throws.
// `guardar` is handed the deleted row (the statement's returned columns) before the
// deletion is kept; when it throws, the deletion is rolled back too.
using GuardarExcluido = std::function<void(const fb::Query& devolvida)>;
bool ExcluirSeForOAtual(fb::Query& consulta, const InstrucaoFiltrada& instrucao, const std::vector<fb::Value>& atual,
                        const GuardarExcluido& guardar = {});

// What the user is told when the server's row at `posicao` is another record.
QString OutroRegistroNaPosicao(int posicao);
