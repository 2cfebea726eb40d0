#pragma once

#include "Journal.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace bench::soak {

// A record as the server holds it at the end.
struct ServerRow {
    qint64 number = 0;  // CODIGO
    QString tag;        // NOME
    QString edit;       // EDICAO ("" for null)
};

struct SoakFigures {
    int stores = 0;  // inserts, edits and deletions that said they were stored
    int inserts = 0, edits = 0, deletions = 0;
    int refused = 0;       // stores the program refused with a message
    int uncertain = 0;     // of those, refused because the link broke (the server may hold them)
    int gone = 0;          // deletions of records another client had deleted first
    int interrupted = 0;   // steps without an outcome (a killed client's last)
    int lost = 0;          // stores that said so and are not (or not so) on the server
    int duplicates = 0;    // numbers or records the server holds more than once
    int phantoms = 0;      // records the server holds although their insert was refused
    QStringList problems;  // the first few, in words
};

// Compares what the clients' journals say they stored with what the server holds.
// Every insert said stored is there once with the number it showed, unless a deletion
// (said done, or whose outcome is unknown) names it; no deletion said done left its
// record; the edit column of each record is the value of the last edit of a chain
// that every edit said stored belongs to (each edit found the row as it read it, so a
// stored edit is either the final value or the value the next stored edit replaced).
// `seeded` are the records the table started with: (number, tag), no edit value.
SoakFigures CheckSoak(const std::vector<std::vector<Step>>& journals, const std::vector<ServerRow>& rows,
                      const std::vector<ServerRow>& seeded);

}  // namespace bench::soak
