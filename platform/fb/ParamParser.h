#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace fb::detail {

// A statement whose named parameters (:NAME) became positional markers.
struct ParsedSql {
    QByteArray text;             // UTF-8, each parameter replaced by '?'
    QStringList names;           // distinct names (matched without case), in order of first use
    std::vector<int> positions;  // for each '?', the index of its name
};

// String literals, quoted identifiers and comments are copied untouched.
ParsedSql parseParams(const QString& sql);

} // namespace fb::detail
