/*
 * Reads table, column and key descriptions from Firebird's RDB$ system tables. The public
 * functions supply the SQL and a lambda that collects the rows, and Ler runs it on the caller's
 * statement, replacing its SQL and leaving it closed. A table name that matches nothing is no
 * error: the result is empty.
 */
#include "base/Catalogo.h"

#include "fb/Query.h"
#include "sys/Exception.h"

#include <optional>

namespace Catalogo {

namespace {

// The rows of `sql`, each handed to `linha`; a table's name is bound as :TABELA.
template <typename Linha>
void Ler(fb::Query& consulta, const QString& sql, const std::optional<QString>& tabela, Linha linha)
{
    // The statement is shared between reads, so one left open by earlier use is closed before its
    // SQL is replaced.
    consulta.close();
    consulta.setSql(sql);
    if (tabela)
        consulta.setParam(QStringLiteral("TABELA"), *tabela);
    consulta.open();
    try {
        while (consulta.next())
            linha(consulta);
    } catch (const sys::Exception&) {
        try {
            consulta.close();
        } catch (const sys::Exception&) {
            // The first failure is the one to tell.
        }
        // The inner handler has ended, so this rethrows the failure of the read, not that of the
        // close.
        throw;
    }
    // Closing may end the transaction the read started; its failure is the caller's to hear.
    consulta.close();
}

} // namespace

QStringList Tabelas(fb::Query& consulta)
{
    QStringList tabelas;
    Ler(consulta,
        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS\rWHERE RDB$VIEW_BLR IS NULL AND "
                       "(RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL)"),
        std::nullopt, [&](const fb::Query& linha) { tabelas << linha.asString(0); });
    return tabelas;
}

QStringList TabelasDoUsuario(fb::Query& consulta)
{
    QStringList tabelas = Tabelas(consulta);
    // Trimmed for the comparison because the query in Tabelas, unlike the others here, has no TRIM
    // and a system name may come padded with blanks. The names kept in the list are not altered.
    tabelas.removeIf([](const QString& tabela) { return tabela.trimmed() == QLatin1String("LIXEIRA"); });
    return tabelas;
}

std::vector<Coluna> Colunas(fb::Query& consulta, const QString& tabela)
{
    std::vector<Coluna> colunas;
    Ler(consulta,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, "
                       "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, 0), COALESCE(RF.RDB$NULL_FLAG, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_POSITION"),
        tabela, [&](const fb::Query& linha) {
            // CADASTRO DATE has neither length nor precision and gets tamanho 0; NOME VARCHAR(40)
            // gets 40, and LIMITE DECIMAL(18,2) gets 18 with escala -2. A null RDB$NULL_FLAG is
            // read as 0, a column that accepts nulls.
            colunas.push_back({linha.asString(0), int(linha.asInt64(1)), int(linha.asInt64(2)),
                               int(linha.asInt64(3)), linha.asInt64(4) != 0});
        });
    return colunas;
}

QStringList ChavePrimaria(fb::Query& consulta, const QString& tabela)
{
    QStringList chave;
    Ler(consulta,
        QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                       "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                       "WHERE C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                       "ORDER BY S.RDB$FIELD_POSITION"),
        tabela, [&](const fb::Query& linha) { chave << linha.asString(0); });
    return chave;
}

} // namespace Catalogo
