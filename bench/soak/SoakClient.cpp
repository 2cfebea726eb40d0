/*
 * Plays one user at random against the data module until the time is up. RunClient fills the
 * global settings, creates the module and runs a Client, whose loop picks an insertion, an edit or
 * a deletion. These go through Store, which runs the step, works out its outcome from the message
 * boxes or the exception, and completes the journal entry the step opened. The intent is written
 * just before the change is made, so a process killed in between leaves a step without an outcome.
 */
#include "SoakClient.h"

#include "Journal.h"
#include "base/Estado.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace bench::soak {

namespace {

// The records are read again after this many steps, so that the others' records are
// among those changed and deleted.
constexpr int ReadAgainEvery = 20;

dataset::ClientDataSet& Tabela()
{
    return DADOS->TABELA;
}
dataset::Field& Campo(const char* nome)
{
    return Tabela().FieldByName(QString::fromLatin1(nome));
}

// What became of one store, from the boxes it showed or the error it raised.
class Outcomes {
public:
    // Marks where this step's boxes start; without it fromBoxes would judge a step by the boxes of
    // earlier ones.
    void begin() { seen_ = responder_.records().size(); }

    Step::Outcome fromBoxes() const
    {
        Step::Outcome outcome = Step::Outcome::Ok;
        // One step may show several boxes, and std::max keeps the greatest outcome, so the
        // declaration order of Step::Outcome matters.
        for (std::size_t i = seen_; i < responder_.records().size(); ++i)
            outcome = std::max(outcome, fromText(responder_.records()[i].text));
        return outcome;
    }

    QString lastText() const
    {
        return responder_.records().size() > seen_ ? responder_.records().back().text : QString();
    }

    static Step::Outcome fromError(const sys::Exception& e)
    {
        return std::max(Step::Outcome::Refused, fromText(e.message()));
    }

private:
    static Step::Outcome fromText(const QString& text)
    {
        // The outcome is recognised by the wording of the program's Portuguese messages, so a
        // reworded message falls through to Refused.
        if (text.contains(QString::fromUtf8("Sem conexão")))
            return Step::Outcome::Uncertain;
        if (text.startsWith(QString::fromUtf8("O registro já tinha sido excluído")))
            return Step::Outcome::Gone;
        return Step::Outcome::Refused;
    }

    sys::ScriptedResponder responder_;
    std::size_t seen_ = 0;
};

class Client {
public:
    // Keeps a reference to the options, so they must outlive the client.
    Client(const ClientOptions& options) : options_(options), journal_(options.journal), random_(options.seed) { }

    void run()
    {
        ReadAgain();
        const QDeadlineTimer deadline(qint64(options_.seconds * 1000));
        int steps = 0;
        while (!deadline.hasExpired()) {
            if (++steps % ReadAgainEvery == 0)
                ReadAgain();
            const unsigned choice = random_() % 100;
            // Of 100 draws, 0 to 39 insert, 40 to 74 edit and 75 to 99 delete. A closed or empty
            // table forces an insert, because Edit and Delete take a random number modulo
            // RecordCount, which must not be zero.
            if (choice < 40 || !Tabela().Active() || Tabela().IsEmpty())
                Insert();
            else if (choice < 75)
                Edit();
            else
                Delete();
        }
    }

private:
    void ReadAgain()
    {
        try {
            if (!Tabela().Active()) {
                DADOS->IBTable.setSql(QStringLiteral("select * from ") + SoakTable);
                Tabela().Open();
            } else {
                Tabela().Refresh();
            }
        } catch (const sys::Exception&) {
            // The link broke: the next step reconnects.
        }
    }

    QString NextTag(const char* kind)
    {
        // Inserts and edits share one sequence, so no number comes twice in a client: if the
        // second name of client 3 is for an edit, it is C3-E2. CheckSoak relies on the names being
        // distinct.
        return QStringLiteral("C%1-%2%3").arg(options_.index).arg(QLatin1String(kind)).arg(++sequence_);
    }

    void Insert()
    {
        Step step;
        step.tag = NextTag("");
        Store(step, [&] {
            Tabela().Insert();
            // As the browser numbers a record when its insert begins.
            dataset::Field& codigo = Campo("CODIGO");
            codigo.SetAsInteger(
                DADOS->AutoNumeracao.Propor(DADOS->Query, SoakTable, QStringLiteral("CODIGO"), codigo.DataType()));
            Campo("NOME").SetAsString(step.tag);
            // Comes after the number was proposed: a failure before this line opens no journal
            // entry, and Store then drops the step.
            journal_.intent(step);
            Tabela().Post();
        });
    }

    void Edit()
    {
        Step step;
        step.kind = Step::Kind::Edit;
        Store(step, [&] {
            // RecNo counts from 1: with 7 records the remainder is 0 to 6 and the record 1 to 7.
            Tabela().SetRecNo(1 + int(random_() % unsigned(Tabela().RecordCount())));
            step.tag = Campo("NOME").AsString();
            // The old value links this edit to the one it replaces when the journals are checked.
            step.oldEdit = Campo("EDICAO").AsString();
            step.newEdit = NextTag("E");
            Tabela().Edit();
            Campo("EDICAO").SetAsString(step.newEdit);
            journal_.intent(step);
            Tabela().Post();
        });
    }

    void Delete()
    {
        Step step;
        step.kind = Step::Kind::Delete;
        Store(step, [&] {
            Tabela().SetRecNo(1 + int(random_() % unsigned(Tabela().RecordCount())));
            step.tag = Campo("NOME").AsString();
            journal_.intent(step);
            Tabela().Delete();
        });
    }

    template <typename Work>
    void Store(Step& step, Work work)
    {
        outcomes_.begin();
        Step::Outcome outcome = Step::Outcome::Ok;
        QString why;
        try {
            work();
            outcome = outcomes_.fromBoxes();
            why = outcomes_.lastText();
        } catch (const sys::Exception& e) {
            outcome = Outcomes::fromError(e);
            why = e.message();
        }
        if (!journal_.awaitingOutcome()) {
            Recover();  // it failed before anything was sent (the number could not be read, say)
            return;
        }
        qint64 number = 0;
        // Read back after the post, because this is the number the check compares with the
        // server's row.
        if (outcome == Step::Outcome::Ok && step.kind == Step::Kind::Insert)
            number = Campo("CODIGO").AsInteger();
        journal_.outcome(outcome, number, why);
        if (outcome == Step::Outcome::Refused || outcome == Step::Outcome::Uncertain)
            Recover();
    }

    // What the user does after a refusal: read the record again as the server holds
    // it (the navigator's refresh on that record), or give the record up.
    void Recover()
    {
        try {
            // The order matters: Refresh throws while changes are pending, so the open edit is
            // cancelled, a refused record reverted and whatever is still pending undone before the
            // reading.
            if (Tabela().Editing())
                Tabela().Cancel();
            if (!Tabela().RecordRefusal().isEmpty())
                Tabela().RevertRecord();
            if (Tabela().HasPendingChanges())
                Tabela().CancelUpdates();
            Tabela().Refresh();
        } catch (const sys::Exception&) {
            // The link broke: the next step reconnects and reads again.
        }
    }

    const ClientOptions& options_;
    JournalWriter journal_;
    std::mt19937 random_;
    Outcomes outcomes_;
    int sequence_ = 0;
};

}  // namespace

int RunClient(const ClientOptions& options)
{
    QTemporaryDir programFolder;
    EstadoAplicacao& estado = Estado();
    estado.CaminhoApp = programFolder.path() + QLatin1Char('/');
    estado.ServidorIP = options.host;
    estado.CaminhoBanco = options.databasePath;
    estado.UsuarioBanco = options.user;
    estado.SenhaBanco = options.password;
    try {
        CriarDADOS();
        if (!DADOS->Base.connected())
            DADOS->Conectar();  // says why it cannot connect
        // The temporary Client ends with this statement, so its journal writer and responder are
        // gone before the data module is destroyed.
        Client(options).run();
        DestruirDADOS();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak client %d: %s\n", options.index, e.what());
        return 2;
    }
    return 0;
}

}  // namespace bench::soak
