/*
 * Judges a soak run after it has ended: the journals say what the clients were told, the rows say
 * what the server kept, and disagreements become counters and messages in one SoakFigures. Count
 * tallies the outcomes first; CheckSoak then indexes the rows by tag, gathers the steps by kind
 * and compares the two in both directions. The clients ran side by side, so the order of the edits
 * to a record is not taken from the journals but rebuilt from their old and new values.
 */
#include "SoakCheck.h"

#include <QHash>
#include <QSet>

namespace bench::soak {

namespace {

// A step whose change the server may hold: said stored, or its outcome unknown.
bool MayBeStored(const Step& step)
{
    // Refused and Gone are left out, so a record found after a refused insert counts as a phantom,
    // and a refused deletion excuses no missing record.
    return step.outcome == Step::Outcome::Ok || step.outcome == Step::Outcome::None
        || step.outcome == Step::Outcome::Uncertain;
}

class Checker {
public:
    explicit Checker(SoakFigures& figures) : figures_(figures) { }

    void problem(const QString& text, int& counter)
    {
        // The counter grows even when the text is dropped: with 25 lost records, lost is 25 while
        // problems holds at most ten texts.
        ++counter;
        if (figures_.problems.size() < 10)
            figures_.problems << text;
    }

private:
    SoakFigures& figures_;
};

void Count(const std::vector<std::vector<Step>>& journals, SoakFigures& figures)
{
    for (const std::vector<Step>& journal : journals)
        for (const Step& step : journal)
            switch (step.outcome) {
            case Step::Outcome::Ok:
                ++figures.stores;
                ++(step.kind == Step::Kind::Insert     ? figures.inserts
                       : step.kind == Step::Kind::Edit ? figures.edits
                                                       : figures.deletions);
                break;
            case Step::Outcome::Gone: ++figures.gone; break;
            case Step::Outcome::Uncertain:
                ++figures.uncertain;
                ++figures.refused;
                break;
            case Step::Outcome::Refused: ++figures.refused; break;
            case Step::Outcome::None: ++figures.interrupted; break;
            }
}

}  // namespace

SoakFigures CheckSoak(const std::vector<std::vector<Step>>& journals, const std::vector<ServerRow>& rows,
                      const std::vector<ServerRow>& seeded)
{
    SoakFigures figures;
    Checker checker(figures);
    Count(journals, figures);

    QHash<qint64, int> numbers;
    QHash<QString, ServerRow> byTag;
    QHash<QString, int> tags;
    for (const ServerRow& row : rows) {
        // Comparing with 2 reports a repeated number once: a number held by three rows passes
        // through 1, 2 and 3 and adds one duplicate.
        if (++numbers[row.number] == 2)
            checker.problem(QStringLiteral("number %1 stored twice").arg(row.number), figures.duplicates);
        if (++tags[row.tag] == 2)
            checker.problem(QStringLiteral("record %1 stored twice").arg(row.tag), figures.duplicates);
        // With a repeated tag the later row replaces the earlier one, and the number check below
        // sees that later row.
        byTag.insert(row.tag, row);
    }

    QHash<QString, qint64> inserted;  // said stored, with the number shown
    QSet<QString> mayBeInserted;
    QSet<QString> deleted;       // said done
    QSet<QString> mayBeDeleted;  // said done, or unknown
    QHash<QString, std::vector<const Step*>> edits;
    for (const ServerRow& row : seeded)
        inserted.insert(row.tag, row.number);
    for (const std::vector<Step>& journal : journals)
        for (const Step& step : journal) {
            switch (step.kind) {
            case Step::Kind::Insert:
                if (step.outcome == Step::Outcome::Ok)
                    inserted.insert(step.tag, step.number);
                if (MayBeStored(step))
                    mayBeInserted.insert(step.tag);
                break;
            case Step::Kind::Delete:
                if (step.outcome == Step::Outcome::Ok)
                    deleted.insert(step.tag);
                if (MayBeStored(step))
                    mayBeDeleted.insert(step.tag);
                break;
            case Step::Kind::Edit:
                if (MayBeStored(step))
                    edits[step.tag].push_back(&step);
                break;
            }
        }

    for (auto it = inserted.cbegin(); it != inserted.cend(); ++it) {
        const auto row = byTag.constFind(it.key());
        if (row == byTag.cend()) {
            // A deletion with an unknown outcome may have reached the server, so the missing
            // record is not counted as lost.
            if (!mayBeDeleted.contains(it.key()))
                checker.problem(QStringLiteral("record %1 said stored is not on the server").arg(it.key()),
                                figures.lost);
        } else if (row->number != it.value()) {
            checker.problem(QStringLiteral("record %1 showed number %2, the server holds %3")
                                .arg(it.key())
                                .arg(it.value())
                                .arg(row->number),
                            figures.lost);
        }
    }
    for (const QString& tag : deleted)
        if (byTag.contains(tag))
            checker.problem(QStringLiteral("record %1 said deleted is on the server").arg(tag), figures.lost);
    for (const ServerRow& row : rows)
        if (!inserted.contains(row.tag) && !mayBeInserted.contains(row.tag))
            checker.problem(QStringLiteral("record %1 is on the server though its insert was refused").arg(row.tag),
                            figures.phantoms);

    for (const ServerRow& row : rows) {
        const std::vector<const Step*>& chain = edits.value(row.tag);
        // An empty value is accepted here because a record starts without one; if a stored edit
        // ought to be there, the loop below reports it.
        const bool finalKnown = row.edit.isEmpty()
            || std::any_of(chain.begin(), chain.end(), [&](const Step* e) { return e->newEdit == row.edit; });
        if (!finalKnown)
            checker.problem(QStringLiteral("record %1 holds the edit %2 nobody stored").arg(row.tag, row.edit),
                            figures.lost);
        for (const Step* edit : chain) {
            if (edit->outcome != Step::Outcome::Ok || edit->newEdit == row.edit)
                continue;
            // Say S-7 went from empty to C0-E3 in one client and from C0-E3 to C1-E8 in another.
            // If the server holds C1-E8, the first edit passes because the second names it as
            // oldEdit. If the server holds C0-E3, the second is reported, being neither the final
            // value nor the old value of another edit.
            const bool replaced = std::any_of(chain.begin(), chain.end(),
                                              [&](const Step* next) { return next->oldEdit == edit->newEdit; });
            if (!replaced)
                checker.problem(QStringLiteral("edit %1 of record %2 said stored is not on the server (it holds %3)")
                                    .arg(edit->newEdit, row.tag, row.edit),
                                figures.lost);
        }
    }
    return figures;
}

}  // namespace bench::soak
