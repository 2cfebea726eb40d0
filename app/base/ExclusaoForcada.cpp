/*
 * Deletes one row by its position and keeps the deletion only if the server returns the very
 * record the caller expected. One function builds the statement with the filter's conditions and
 * parameters; the other runs it inside a savepoint, compares the returned columns, and then
 * releases the savepoint or rolls back to it. The transaction is not committed here, so the
 * outcome is still the caller's to commit.
 */
#include "base/ExclusaoForcada.h"

#include "dataset/SqlText.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

namespace {

const QString Marco = QStringLiteral("EXCLUSAO_POSICIONAL");

void Executar(fb::Query& consulta, const QString& sql)
{
    consulta.close();
    consulta.setSql(sql);
    consulta.execSql();
}

QString Nomes(const QStringList& colunas, const QString& separador)
{
    QStringList nomes;
    for (const QString& coluna : colunas)
        nomes << dataset::sqltext::name(coluna.trimmed());
    return nomes.join(separador);
}

// Values are compared by index, so `atual` must list them in the order of the statement's returned
// columns.
bool DevolveuOAtual(const fb::Query& consulta, const std::vector<fb::Value>& atual)
{
    if (consulta.rowsAffected() != 1)
        return false;
    for (std::size_t i = 0; i < atual.size(); ++i)
        if (consulta.value(int(i)) != atual[i])
            return false;
    return true;
}

} // namespace

InstrucaoFiltrada InstrucaoExclusaoPosicional(const QString& tabela, const QString& ordenacao, const Filtro& filtro,
                                              int posicao, const QStringList& devolvidas)
{
    // Supplies the parameters as well as the conditions; only its text is replaced below, so :P1,
    // :P2 still match their values.
    InstrucaoFiltrada instrucao = CondicoesFiltro(filtro);
    QString sql = QStringLiteral("delete from ") + dataset::sqltext::name(tabela.trimmed());
    if (!instrucao.sql.isEmpty())
        sql += QStringLiteral(" where ") + instrucao.sql;
    if (!ordenacao.isEmpty())
        sql += QStringLiteral(" order by ") + Nomes(ordenacao.split(QLatin1Char(';')), QStringLiteral(","));
    const QString n = QString::number(posicao);
    // Rows count from 1: position 3 gives "rows(3) to 3", a single row.
    sql += QStringLiteral(" rows(") + n + QStringLiteral(") to ") + n;
    if (!devolvidas.isEmpty())
        sql += QStringLiteral(" returning ") + Nomes(devolvidas, QStringLiteral(", "));
    instrucao.sql = sql;
    return instrucao;
}

bool ExcluirSeForOAtual(fb::Query& consulta, const InstrucaoFiltrada& instrucao, const std::vector<fb::Value>& atual,
                        const GuardarExcluido& guardar)
{
    fb::Transaction* transacao = consulta.transaction();
    if (transacao && !transacao->inTransaction())
        transacao->startTransaction();  // the savepoint must live until the check is done
    Executar(consulta, QStringLiteral("savepoint ") + Marco);
    bool mesmo = false;
    try {
        consulta.setSql(instrucao.sql);
        for (const auto& [nome, valor] : instrucao.parametros)
            consulta.setParam(nome, valor);
        consulta.execSql();
        mesmo = DevolveuOAtual(consulta, atual);
        // Called while the query still holds the returned row; the next Executar closes it.
        if (mesmo && guardar)
            guardar(consulta);
    } catch (...) {
        // Undoes just this deletion, also when `guardar` throws; earlier work in the transaction
        // survives.
        Executar(consulta, QStringLiteral("rollback to savepoint ") + Marco);
        throw;
    }
    // A mismatch, or no row at that position, is undone without an exception and reported as
    // false.
    Executar(consulta, (mesmo ? QStringLiteral("release savepoint ") : QStringLiteral("rollback to savepoint ")) + Marco);
    return mesmo;
}

QString OutroRegistroNaPosicao(int posicao)
{
    return QString::fromUtf8("O registro na posição %1 do servidor não é o registro atual; nada foi excluído. "
                             "A ordem do servidor difere da ordem da grade (acentos, minúsculas, valores "
                             "repetidos, ou registros que outro usuário incluiu ou excluiu depois que a grade foi "
                             "lida): exclua este registro pelo botão de exclusão da barra de navegação.")
        .arg(posicao);
}
