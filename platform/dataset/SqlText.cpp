/*
 * Builds the pieces of SQL that need care: names quoted where needed, a select wrapped as a
 * derived table, and an installed delete rewritten so that nulls match too. The rewrite walks the
 * matches of one pattern, copies the text between them unchanged and puts a numbered parameter in
 * place of each old value. The list of compared columns grows in step with those numbers, so entry
 * 0 belongs to :DS_OLD1. The functions keep no state between calls beyond constants built once.
 */
#include "dataset/SqlText.h"

#include <QRegularExpression>
#include <QSet>

namespace dataset::sqltext {
namespace {

const QSet<QString>& reservedWords()
{
    // Built on the first call and kept. The lookup is case-sensitive, which is enough because
    // name() asks only about identifiers already known to be upper-case.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {
                 "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
                 "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH",
                 "CHARACTER", "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT",
                 "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT",
                 "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
                 "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC", "DECIMAL", "DECLARE",
                 "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE", "DROP",
                 "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER",
                 "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP",
                 "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT",
                 "INTEGER", "INTO", "IS", "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MERGE",
                 "MIN", "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
                 "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER",
                 "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE",
                 "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE",
                 "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2",
                 "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES",
                 "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS", "SAVEPOINT", "SCROLL",
                 "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME", "SQLCODE", "SQLSTATE",
                 "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME", "TIMESTAMP", "TO",
                 "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING",
                 "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR", "VARIABLE",
                 "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

} // namespace

QString name(const QString& identifier)
{
    // NOME passes as it is, while Nome fails the pattern and ORDER is reserved, so both come back
    // in quotes. A quote inside is doubled: A"B becomes "A""B".
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    if (plain.match(identifier).hasMatch() && !reservedWords().contains(identifier))
        return identifier;
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {

// Shared by the function that writes these names and the one that recognises them, so the two
// cannot drift apart.
const QString ComparedColumnPrefix = QStringLiteral("DS_OLD");

} // namespace

QString comparedColumnParam(qsizetype index)
{
    return ComparedColumnPrefix + QString::number(index + 1);
}

bool isComparedColumnParam(const QString& param)
{
    // Ignores case as parameter names do, and looks at the prefix alone.
    return param.startsWith(ComparedColumnPrefix, Qt::CaseInsensitive);
}

namespace {

// The column a comparison names: a quoted name as written, a plain one as the
// server reads it (in capitals).
QString columnNamed(const QString& written)
{
    // nome gives NOME, while "Nome" gives Nome and "A""B" gives A"B.
    if (!written.startsWith(QLatin1Char('"')))
        return written.toUpper();
    QString inner = written.mid(1, written.size() - 2);
    return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
}

} // namespace

InstalledDelete deleteMatchingNulls(const QString& deleteSql)
{
    // The quoted alternative takes doubled quotes as part of the name. Unicode properties let \w
    // match accented letters in column names.
    static const QRegularExpression comparison(
        QStringLiteral(R"(("(?:[^"]|"")+"|[\w$]+)\s*=\s*:OLD_[\w$]+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression rows(QStringLiteral(R"(\bROWS\b)"), QRegularExpression::CaseInsensitiveOption);
    // A closing semicolon has to go because ROWS 1 may be added at the end.
    QString sql = deleteSql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    InstalledDelete result;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : comparison.globalMatch(sql)) {
        result.sql += QStringView(sql).sliced(copied, match.capturedStart() - copied);
        // The number is taken before the column is appended: with an empty list the first
        // comparison gets :DS_OLD1. "A = :OLD_A AND B = :OLD_B" becomes "A IS NOT DISTINCT FROM
        // :DS_OLD1 AND B IS NOT DISTINCT FROM :DS_OLD2".
        result.sql += match.captured(1) + QStringLiteral(" IS NOT DISTINCT FROM :")
                    + comparedColumnParam(result.comparedColumns.size());
        result.comparedColumns << columnNamed(match.captured(1));
        copied = match.capturedEnd();
    }
    // The rest after the last match, or the whole statement when nothing matched.
    result.sql += QStringView(sql).sliced(copied);
    if (!rows.match(result.sql).hasMatch())
        result.sql += QStringLiteral(" ROWS 1");
    return result;
}

QString derivedTable(const QString& sql)
{
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    // On lines of its own, so that a comment ending the statement stays inside.
    return QStringLiteral("(\n") + inner + QStringLiteral("\n) DS_SOURCE");
}

} // namespace dataset::sqltext
