/*
 * Writes a soak client's steps to a tab-separated journal and reads them back. JournalWriter puts
 * down an intent line before a store and an outcome line after it; ReadJournal pairs them again by
 * position alone, each outcome belonging to the intent just above it. The caller must therefore
 * finish one step before announcing the next. The words written by KindWord and OutcomeWord are
 * the ones ReadJournal compares with, so both sides must change together.
 */
#include "Journal.h"

#include <QFile>
#include <QTextStream>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace bench::soak {

namespace {

const char* KindWord(Step::Kind kind)
{
    switch (kind) {
    case Step::Kind::Insert: return "I";
    case Step::Kind::Edit: return "E";
    case Step::Kind::Delete: return "D";
    }
    return "?";
}

const char* OutcomeWord(Step::Outcome outcome)
{
    switch (outcome) {
    case Step::Outcome::Ok: return "ok";
    case Step::Outcome::Gone: return "gone";
    case Step::Outcome::Refused: return "refused";
    case Step::Outcome::Uncertain: return "uncertain";
    case Step::Outcome::None: break;
    }
    return "none";
}

}  // namespace

JournalWriter::JournalWriter(const QString& path)
{
    // An existing journal at this path is emptied, so each writer starts a new one.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (fd_ < 0)
        throw std::runtime_error("cannot write the journal " + path.toStdString());
}

JournalWriter::~JournalWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Only an edit carries the two values: an insert of tag T is the line "I", tab, "T", while an edit
// adds the old and new text as third and fourth fields.
void JournalWriter::intent(const Step& step)
{
    QStringList fields{QString::fromLatin1(KindWord(step.kind)), step.tag};
    if (step.kind == Step::Kind::Edit)
        fields << step.oldEdit << step.newEdit;
    line(fields);
    // Set after the line is written, so a failed write does not leave the writer waiting for an
    // outcome.
    awaiting_ = true;
}

void JournalWriter::outcome(Step::Outcome outcome, qint64 number, const QString& why)
{
    QStringList fields{QString::fromLatin1(OutcomeWord(outcome))};
    // The number 0 stands for "none given" and is left out; 42 gives "ok", tab, "42".
    if (outcome == Step::Outcome::Ok && number != 0)
        fields << QString::number(number);
    if (!why.isEmpty())
        fields << QString(why)
                      .replace(QLatin1Char('\t'), QLatin1Char(' '))
                      .replace(QLatin1Char('\n'), QLatin1Char(' '))
                      .replace(QLatin1Char('\r'), QLatin1Char(' '));
    line(fields);
    awaiting_ = false;
}

void JournalWriter::line(const QStringList& fields)
{
    const QByteArray bytes = fields.join(QLatin1Char('\t')).toUtf8() + '\n';
    // The line and its newline go in a single call, and a partial write counts as a failure.
    if (::write(fd_, bytes.constData(), std::size_t(bytes.size())) != bytes.size())
        throw std::runtime_error("the journal could not be written");
}

std::vector<Step> ReadJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no journal " + path.toStdString());
    std::vector<Step> steps;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        const QString& word = fields.front();
        if (word == QLatin1String("I") || word == QLatin1String("E") || word == QLatin1String("D")) {
            Step step;
            step.kind = word == QLatin1String("I") ? Step::Kind::Insert
                : word == QLatin1String("E")       ? Step::Kind::Edit
                                                   : Step::Kind::Delete;
            // value() gives an empty string for a missing field, so inserts and deletes get empty
            // edit texts.
            step.tag = fields.value(1);
            step.oldEdit = fields.value(2);
            step.newEdit = fields.value(3);
            steps.push_back(step);
            continue;
        }
        // An outcome needs a step still without one: a journal that starts with an outcome, or has
        // two in a row, is rejected.
        if (steps.empty() || steps.back().outcome != Step::Outcome::None)
            throw std::runtime_error("an outcome without its step in " + path.toStdString());
        Step& last = steps.back();
        last.outcome = word == QLatin1String("ok") ? Step::Outcome::Ok
            : word == QLatin1String("gone")        ? Step::Outcome::Gone
            : word == QLatin1String("refused")     ? Step::Outcome::Refused
                                                   : Step::Outcome::Uncertain;
        // A message in this field does not parse as a number and gives 0, as does a missing field.
        last.number = fields.value(1).toLongLong();
    }
    return steps;
}

}  // namespace bench::soak
