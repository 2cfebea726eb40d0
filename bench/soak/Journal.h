#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a soak client says it did, one line per step, written before (the intent) and
// after (the outcome) each store, so that a client killed between the two leaves an
// intent without an outcome. Lines are tab-separated:
//   intent   I|E|D  tag  [old edit value  new edit value]
//   outcome  ok|gone|refused|uncertain  [stored number of an insert | the message]
// "uncertain": the link to the server broke while storing, so the server may or may
// not hold the change.
namespace bench::soak {

struct Step {
    enum class Kind { Insert, Edit, Delete };
    enum class Outcome { None, Ok, Gone, Refused, Uncertain };
    Kind kind = Kind::Insert;
    QString tag;      // the NOME of the record: client and sequence, unique per insert
    QString oldEdit;  // EDICAO before an edit ("" for null)
    QString newEdit;  // EDICAO an edit stores
    Outcome outcome = Outcome::None;
    qint64 number = 0;  // CODIGO stored by an insert
};

// Appends lines to a journal file with one write(2) each, so that what was written
// survives the process being killed.
class JournalWriter {
public:
    explicit JournalWriter(const QString& path);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void intent(const Step& step);
    // `number`: the number an insert stored; `why`: the message of a refusal.
    void outcome(Step::Outcome outcome, qint64 number = 0, const QString& why = {});
    bool awaitingOutcome() const { return awaiting_; }

private:
    void line(const QStringList& fields);
    int fd_ = -1;
    bool awaiting_ = false;
};

// The steps of a journal file, in order; a last intent without its outcome is kept
// with Outcome::None.
std::vector<Step> ReadJournal(const QString& path);

}  // namespace bench::soak
