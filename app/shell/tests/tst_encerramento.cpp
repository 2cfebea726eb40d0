// The real program, started offscreen against a test database, and ended from outside.

#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <utility>
#include <vector>

using testsupport::TestDatabase;

namespace {

// A program folder of its own: the executable and a Config.dat naming the case's database.
class PastaDoPrograma {
public:
    // The executable is copied, not run in place, because the program takes its folder from where
    // its executable lies: the copy reads this Config.dat and no other.
    explicit PastaDoPrograma(const TestDatabase& db)
    {
        QDir().mkpath(pasta_.filePath(QStringLiteral("BD")));
        QFile::copy(QStringLiteral(TABLARO_EXECUTABLE), executavel());
        const testsupport::ServerLogin login = testsupport::serverLogin();
        QFile config(pasta_.filePath(QStringLiteral("Config.dat")));
        config.open(QIODevice::WriteOnly);
        // The rights are narrowed while the file is still empty, before the password is written to
        // it.
        config.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        config.write(QStringLiteral("[BASE]\r\nREDE=NAO\r\nIP=%1\r\nTABELA=%2\r\nUSUARIO_BANCO=%3\r\nSENHA_BANCO=%4\r\n")
                         .arg(login.host, db.path(), login.user, login.password)
                         .toUtf8());
    }
    QString executavel() const { return pasta_.filePath(QStringLiteral("tablaro")); }

private:
    // Removed with this object, so it must outlive the process that runs from it. The cases
    // declare the folder before the QProcess, which is therefore destroyed first.
    QTemporaryDir pasta_;
};

// Asks the server itself how many attachments come from that process id. The query's own
// connection belongs to the test process and is not counted.
qint64 ConexoesDoProcesso(const TestDatabase& db, qint64 pid)
{
    // A new connection for each call: the monitoring tables keep one snapshot per transaction, so
    // a transaction kept open would repeat the first count while Iniciar is polling.
    testsupport::Connection conexao(db);
    const fb::Value n = conexao.scalar(
        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(pid));
    return std::get<std::int64_t>(n);
}

} // namespace

class TestEncerramento : public QObject {
    Q_OBJECT

    std::optional<TestDatabase> db;

private slots:
    void init() { TABLARO_FRESH_DATABASE(db); }
    void cleanup() { db.reset(); }

    void pedidoDeFimEncerraComoSair_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::addColumn<bool>("cursorAberto");
        // USERSYS without protected logins: the start's check has read it.
        QTest::newRow("SIGTERM, cursor aberto") << SIGTERM << true;
        // Here USERSYS is not created, so the start's check finds no table to read.
        QTest::newRow("SIGTERM, nada aberto") << SIGTERM << false;
        QTest::newRow("SIGINT, cursor aberto") << SIGINT << true;
        QTest::newRow("SIGHUP, cursor aberto") << SIGHUP << true;
    }

    void pedidoDeFimEncerraComoSair()
    {
        QFETCH(int, sinal);
        QFETCH(bool, cursorAberto);
        if (cursorAberto)
            db->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(20), PROTEGER CHAR(1))"));
        PastaDoPrograma pasta(*db);
        QProcess programa;
        Iniciar(programa, pasta, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
        // A failed QVERIFY inside Iniciar only returns from Iniciar; without this check the case
        // would go on and signal a program that is not ready.
        if (QTest::currentTestFailed())
            return;

        ::kill(pid_t(programa.processId()), sinal);

        QVERIFY2(programa.waitForFinished(30000), "the program kept running after the signal");
        // A process killed by the signal itself would report CrashExit, so this shows that the
        // program handled the signal and left by its own way.
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
        QCOMPARE(ConexoesDoProcesso(*db, programa.processId()), 0);
    }

    void pedidoDeFimDuranteOLogin_data()
    {
        QTest::addColumn<int>("sinal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    // A protected database: the program holds its connection while the login is shown.
    void pedidoDeFimDuranteOLogin()
    {
        QFETCH(int, sinal);
        db->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(10) NOT NULL, "
                                "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        // The 'S' in PROTEGER is what brings up the login; in the other cases USERSYS is empty or
        // absent.
        db->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('ANA', 'abc', 'S')"));
        PastaDoPrograma pasta(*db);
        QProcess programa;
        Iniciar(programa, pasta, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
        if (QTest::currentTestFailed())
            return;
        // The connection is made before the login appears, so the return of Iniciar does not yet
        // mean that the window is there.
        QTest::qWait(300);  // the login comes up; a signal before it is taken all the same

        ::kill(pid_t(programa.processId()), sinal);

        QVERIFY2(programa.waitForFinished(30000), "the program kept running after the signal");
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
        QCOMPARE(ConexoesDoProcesso(*db, programa.processId()), 0);
    }

    // No signal is sent here. The program loses its X server and leaves through exit(), where the
    // handler registered by ExecutarTablaro closes the database and makes the exit code 0.
    void telaPerdidaEncerraComoSair()
    {
        db->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(20), PROTEGER CHAR(1))"));
        QProcess servidorX;
        // With -displayfd 1 the server picks a free display number and writes it to its standard
        // output, so parallel runs do not collide.
        servidorX.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(servidorX.waitForStarted(), "Xvfb is missing: scripts/setup installs it");
        QVERIFY(QTest::qWaitFor([&] { return servidorX.canReadLine(); }, 30000));
        // The line "7" becomes the display name ":7".
        const QString tela = QLatin1Char(':') + QString::fromLatin1(servidorX.readLine()).trimmed();
        PastaDoPrograma pasta(*db);
        QProcess programa;
        // The offscreen platform has no display to lose, so this case needs the real X11 one.
        Iniciar(programa, pasta, {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                                  {QStringLiteral("DISPLAY"), tela}});
        if (QTest::currentTestFailed())
            return;

        servidorX.kill();
        servidorX.waitForFinished();

        QVERIFY2(programa.waitForFinished(30000), "the program kept running without its display");
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
        QCOMPARE(ConexoesDoProcesso(*db, programa.processId()), 0);
    }

private:
    // Starts the program and waits until it holds its connection.
    void Iniciar(QProcess& programa, const PastaDoPrograma& pasta,
                 const std::vector<std::pair<QString, QString>>& variaveis)
    {
        // Starts from the test's own environment; the given variables replace or add only their
        // own names.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const auto& [nome, valor] : variaveis)
            ambiente.insert(nome, valor);
        programa.setProcessEnvironment(ambiente);
        programa.setProcessChannelMode(QProcess::ForwardedChannels);
        programa.start(pasta.executavel(), {});
        QVERIFY(programa.waitForStarted());
        // Waits for the attachment, so that the case acts on a program with its database open and
        // not on one still starting.
        QVERIFY2(QTest::qWaitFor([&] { return ConexoesDoProcesso(*db, programa.processId()) == 1; }, 30000),
                 "the program never connected to its database");
    }
};

// The test needs no display of its own: the windows belong to the separate process, which gets its
// platform from Iniciar.
QTEST_GUILESS_MAIN(TestEncerramento)
#include "tst_encerramento.moc"
