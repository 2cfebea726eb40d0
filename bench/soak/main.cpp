// Several desktops on one database, under load: see bench/README.md ("The soak").

#include "Journal.h"
#include "RawClient.h"
#include "SoakCheck.h"
#include "SoakClient.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "sys/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace bench;
using namespace bench::soak;

constexpr const char* SoakFolder = "/var/tmp/tablaro-bench";
// Rows that exist before the clients start, numbered 1 to 100, so that an edit or a deletion has
// something to work on from the first step.
constexpr int SeededRecords = 100;

struct Options {
    int clients = 8;
    double seconds = 60;
    unsigned seed = 27;
    bool killOne = false;       // SIGKILL to the first client half-way
    bool cut = false;           // every client's attachment deleted half-way
    bool noKey = false;         // CODIGO without a primary key
    // main chooses by this between being one client and coordinating the whole run.
    std::optional<int> client;  // run as that client
    QString journal;
    QString database;
};

// Ends the process with status 2. The lambda in Parse relies on it not returning. The options
// --client, --journal and --database are absent from the text because RunSoak passes them to its
// own children.
[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: bench/run --soak [--clients K] [--seconds S] [--seed N] [--kill-one] [--cut] "
                 "[--no-key]\n");
    std::exit(2);
}

Options Parse(const QStringList& arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Takes the word after the current option and moves i onto it, so the loop does not read
        // that word as an option; an option that lacks its value goes to Usage.
        const auto value = [&]() -> QString {
            if (i + 1 >= arguments.size())
                Usage();
            return arguments[++i];
        };
        bool ok = true;
        if (name == QLatin1String("--soak"))
            continue;
        if (name == QLatin1String("--clients"))
            options.clients = value().toInt(&ok);
        else if (name == QLatin1String("--seconds"))
            options.seconds = value().toDouble(&ok);
        else if (name == QLatin1String("--seed"))
            options.seed = value().toUInt(&ok);
        else if (name == QLatin1String("--kill-one"))
            options.killOne = true;
        else if (name == QLatin1String("--cut"))
            options.cut = true;
        else if (name == QLatin1String("--no-key"))
            options.noKey = true;
        else if (name == QLatin1String("--client"))
            options.client = value().toInt(&ok);
        else if (name == QLatin1String("--journal"))
            options.journal = value();
        else if (name == QLatin1String("--database"))
            options.database = value();
        else
            Usage();
        // Checked after each option that is read, so a value that is no number, as in --clients
        // abc, or a count outside 1 to 64 ends in the usage text before anything is created.
        if (!ok || options.clients < 1 || options.clients > 64 || options.seconds <= 0)
            Usage();
    }
    return options;
}

// A fresh database with the soak's table and its first records.
std::vector<ServerRow> CreateDatabase(const Server& server, const std::string& path, bool noKey)
{
    // A file can be here already if an earlier run with the same process id kept its database.
    if (QFile::exists(QString::fromStdString(path)))
        RawClient(server, path, RawClient::Open::Attach).dropDatabase();
    RawClient client(server, path, RawClient::Open::Create);
    // Without the primary key the server accepts a number twice, and it is left to CheckSoak to
    // find the duplicates.
    client.execute(std::string("CREATE TABLE SOAK (CODIGO INTEGER NOT NULL") + (noKey ? "" : " PRIMARY KEY")
                   + ", NOME VARCHAR(20), EDICAO VARCHAR(20))");
    // Firebird lets later statements use a new table once its creation is committed, so the
    // inserts need this commit first.
    client.commit();
    std::vector<ServerRow> seeded;
    for (int n = 1; n <= SeededRecords; ++n) {
        // The list repeats in memory what the statement stores: n = 7 is number 7 with tag S-7 and
        // no edit value. CheckSoak treats these as said stored, so the two must stay alike.
        seeded.push_back(ServerRow{n, QStringLiteral("S-%1").arg(n), {}});
        client.execute("INSERT INTO SOAK (CODIGO, NOME) VALUES (" + std::to_string(n) + ", 'S-" + std::to_string(n)
                       + "')");
    }
    client.commit();
    return seeded;
}

// A connection of the program's own layer, for the cut and the final reading.
class ProgramConnection {
public:
    // Opens in the constructor, so the queries built on the connection find the database already
    // open.
    ProgramConnection(const Server& server, const std::string& path)
    {
        database_.setParams({QStringLiteral("user_name=") + QString::fromStdString(server.user),
                             QStringLiteral("password=") + QString::fromStdString(server.password)});
        database_.setDatabaseName(QString::fromStdString(server.address(path)));
        database_.open();
    }

    fb::Database database_;
    // Declared after the database it points to, so it is destroyed first.
    fb::Transaction transaction_{&database_};
};

// Deletes the attachments of the clients: every one of this database but its own and
// the server's (its garbage collector and cache writer).
long long CutAttachments(const Server& server, const std::string& path)
{
    ProgramConnection admin(server, path);
    fb::Query cut(&admin.database_, &admin.transaction_);
    cut.setSql(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                              "AND MON$SYSTEM_FLAG = 0"));
    cut.execSql();
    const long long count = cut.rowsAffected();
    admin.transaction_.commit();
    return count;
}

// Reads the final state through a connection of its own. It has to run after the clients have
// ended, or the rows would not match the journals.
std::vector<ServerRow> ServerRows(const Server& server, const std::string& path)
{
    ProgramConnection reader(server, path);
    fb::Query rows(&reader.database_, &reader.transaction_);
    rows.setSql(QStringLiteral("SELECT CODIGO, NOME, EDICAO FROM SOAK"));
    rows.open();
    std::vector<ServerRow> result;
    while (rows.next())
        result.push_back(ServerRow{rows.asInt64(0), rows.asString(1), rows.asString(2)});
    rows.close();
    reader.transaction_.commit();
    return result;
}

// Turns a sys::Exception into a std::runtime_error that begins with what was being done, so the
// message main prints says which stage failed. The result of work is passed through.
template <typename Work>
auto Doing(const char* what, Work work)
{
    try {
        return work();
    } catch (const sys::Exception& e) {
        throw std::runtime_error(std::string(what) + ": " + e.message().toStdString());
    }
}

QString JournalOf(const QString& folder, int client)
{
    // Used both when the clients are started and when their journals are read back, so both ends
    // agree on the path.
    return QStringLiteral("%1/client-%2.log").arg(folder).arg(client);
}

// A folder of this run's own (runs beside each other do not meet), which the server can write into.
QString RunFolder()
{
    const QString folder
        = QStringLiteral("%1/soak-%2").arg(QLatin1String(SoakFolder)).arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    for (const QString& made : {QString::fromLatin1(SoakFolder), folder})
        QFile::setPermissions(made, QFileDevice::Permissions(0x7777));
    return folder;
}

// Makes the database, starts one child process for each client, disturbs them half-way if asked,
// waits for them and compares journals with rows. Returns 0 for a sound run and 1 otherwise; an
// exception goes to main, which returns 2.
int RunSoak(const Options& options)
{
    const Server server = LocalServer();
    const QString folder = RunFolder();
    const std::string path = (folder + QStringLiteral("/soak.fdb")).toStdString();
    const std::vector<ServerRow> seeded = CreateDatabase(server, path, options.noKey);

    std::vector<std::unique_ptr<QProcess>> clients;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < options.clients; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same program as a client. Seed 27 gives the clients 27000, 27001 and so on;
        // with at most 64 clients, neighbouring run seeds share no client seed. The user and
        // password are not among the arguments, because the child asks LocalServer itself.
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--client"), QString::number(i), QStringLiteral("--seed"),
                        QString::number(options.seed * 1000 + unsigned(i)), QStringLiteral("--seconds"),
                        QString::number(options.seconds), QStringLiteral("--journal"), JournalOf(folder, i),
                        QStringLiteral("--database"), QString::fromStdString(path)});
        if (!process->waitForStarted())
            throw std::runtime_error("a client did not start");
        clients.push_back(std::move(process));
    }
    if (options.killOne || options.cut) {
        // Seconds times 500 is half the run in milliseconds: 60 gives 30000.
        QThread::msleep((unsigned long)(options.seconds * 500));
        // SIGKILL cannot be caught, so the client has no chance to complete its last journal
        // entry; CheckSoak counts such a step as interrupted.
        if (options.killOne) {
            ::kill(pid_t(clients.front()->processId()), SIGKILL);
            std::fprintf(stderr, "soak: client 0 killed at %.1f s\n", clock.elapsed() / 1000.0);
        }
        if (options.cut) {
            const long long cut = Doing("cutting the attachments", [&] { return CutAttachments(server, path); });
            std::fprintf(stderr, "soak: %lld attachments cut at %.1f s\n", cut, clock.elapsed() / 1000.0);
        }
    }
    int failedClients = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        // The wait allows the length of the run plus five minutes: 60 seconds give 360000 ms,
        // which leaves room for a slow last step.
        clients[i]->waitForFinished(int(options.seconds * 1000) + 300'000);
        // The client killed on purpose does not count as failed, but its journal is still read and
        // checked below.
        const bool killed = options.killOne && i == 0;
        if (!killed && (clients[i]->exitStatus() != QProcess::NormalExit || clients[i]->exitCode() != 0))
            ++failedClients;
    }
    const double seconds = clock.elapsed() / 1000.0;

    std::vector<std::vector<Step>> journals;
    for (int i = 0; i < options.clients; ++i)
        journals.push_back(ReadJournal(JournalOf(folder, i)));
    const std::vector<ServerRow> rows
        = Doing("reading the records the server holds", [&] { return ServerRows(server, path); });
    const SoakFigures figures = CheckSoak(journals, rows, seeded);

    std::fprintf(stderr,
                 "soak: inserts=%d edits=%d deletions=%d gone=%d uncertain=%d interrupted=%d phantoms=%d "
                 "rows=%zu failed_clients=%d\n",
                 figures.inserts, figures.edits, figures.deletions, figures.gone, figures.uncertain,
                 figures.interrupted, figures.phantoms, rows.size(), failedClients);
    for (const QString& problem : figures.problems)
        std::fprintf(stderr, "soak: %s\n", qPrintable(problem));
    // This one line goes to standard output and the details to standard error, so a caller can
    // read the main figures without filtering.
    std::printf("op=soak clients=%d stores=%d refused=%d lost=%d duplicates=%d seconds=%.1f\n", options.clients,
                figures.stores, figures.refused, figures.lost, figures.duplicates, seconds);
    // Refused, uncertain, gone and interrupted steps do not spoil a run. What counts is that the
    // server agrees with the journals and that the clients ended properly.
    const bool sound = figures.lost == 0 && figures.duplicates == 0 && figures.phantoms == 0 && failedClients == 0;
    if (sound) {
        // The server drops its database first, and then the folder goes with the journals.
        RawClient(server, path, RawClient::Open::Attach).dropDatabase();
        QDir(folder).removeRecursively();
    } else {
        std::fprintf(stderr, "soak: the database and the journals stay in %s\n", qPrintable(folder));
    }
    return sound ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Qt needs the application object before applicationFilePath, which RunSoak uses to start the
    // children.
    QCoreApplication application(argc, argv);
    const Options options = Parse(application.arguments());
    try {
        if (options.client) {
            const Server server = LocalServer();
            ClientOptions client;
            client.index = *options.client;
            client.seed = options.seed;
            client.seconds = options.seconds;
            client.journal = options.journal;
            client.host = QString::fromStdString(server.host);
            client.databasePath = options.database;
            client.user = QString::fromStdString(server.user);
            client.password = QString::fromStdString(server.password);
            return RunClient(client);
        }
        return RunSoak(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
}
