#include "fb/ParamParser.h"

namespace fb::detail {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The index just past `closing`, searched from `from`; the end of the text when it is missing.
qsizetype endOf(const QString& sql, qsizetype from, QStringView closing)
{
    const qsizetype at = sql.indexOf(closing, from);
    return at < 0 ? sql.size() : at + closing.size();
}

// The index just past a span that must not be scanned for parameters, or `at` when
// none starts there: '…' literals, "…" identifiers, -- line and /* block */ comments.
// A doubled quote inside a literal reads as two adjacent spans, which comes to the same.
qsizetype skipInert(const QString& sql, qsizetype at)
{
    const QStringView rest = QStringView(sql).sliced(at);
    if (rest.startsWith(u'\''))
        return endOf(sql, at + 1, u"'");
    if (rest.startsWith(u'"'))
        return endOf(sql, at + 1, u"\"");
    if (rest.startsWith(u"--"))
        return endOf(sql, at + 2, u"\n");
    if (rest.startsWith(u"/*"))
        return endOf(sql, at + 2, u"*/");
    return at;
}

int nameIndex(QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    names.append(name);
    return int(names.size() - 1);
}

} // namespace

ParsedSql parseParams(const QString& sql)
{
    ParsedSql parsed;
    QString text;
    text.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype inertEnd = skipInert(sql, i);
        if (inertEnd > i) {
            text += QStringView(sql).sliced(i, inertEnd - i);
            i = inertEnd;
            continue;
        }
        qsizetype nameEnd = i + 1;
        if (sql[i] == u':')
            while (nameEnd < sql.size() && isNameChar(sql[nameEnd]))
                ++nameEnd;
        if (nameEnd > i + 1) {
            parsed.positions.push_back(nameIndex(parsed.names, sql.sliced(i + 1, nameEnd - i - 1)));
            text += u'?';
        } else {
            text += sql[i];
        }
        i = nameEnd;
    }
    parsed.text = text.toUtf8();
    return parsed;
}

} // namespace fb::detail
