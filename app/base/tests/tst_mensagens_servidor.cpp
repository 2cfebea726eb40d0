// Real refusals of the server and the sentence each one gets.

#include "base/MensagensServidor.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "ini/IniFile.h"
#include "sys/FileError.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <functional>
#include <optional>

using testsupport::Connection;
using testsupport::TestDatabase;

namespace {

// Each constraint serves one refusal, and the two rows matter too: T's row is the one repeated and
// locked, PAI's row is what a new obligatory column would leave empty. init splits this text at
// every semicolon, so none may appear inside a statement.
const QString Esquema = QStringLiteral(
    "CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY);"
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5), VALOR NUMERIC(4,2), "
    "D DATE, REF INTEGER REFERENCES PAI(ID), POSITIVO INTEGER CHECK (POSITIVO > 0));"
    "INSERT INTO PAI VALUES (1);"
    "INSERT INTO T (ID) VALUES (1)");

} // namespace

// Each data row names a case and its sentence. RecusaDoCaso provokes that refusal on the server
// and returns the error, which is then given to Frase and Explicar. The names in the data and in
// RecusaDoCaso must match letter for letter, because the row's name selects the branch.
class TestMensagensServidor : public QObject {
    Q_OBJECT

    std::optional<TestDatabase> db;

    // The refusal that `acao` gets from the server.
    static fb::Error Recusa(const std::function<void()>& acao)
    {
        // Only fb::Error is caught; another exception type passes through and fails the test. If
        // nothing is thrown there is no error to return, so the whole run stops.
        try {
            acao();
        } catch (const fb::Error& e) {
            return e;
        }
        qFatal("the server accepted what it should refuse");
    }

    fb::Error RecusaDoCaso(const QString& caso)
    {
        // A connection of its own for each case, closed on return, so locks and open transactions
        // do not outlive it.
        Connection c(*db);
        const auto executar = [&](const QString& sql) { return Recusa([&] { c.exec(sql); }); };
        if (caso == "repetido")
            return executar("INSERT INTO T (ID) VALUES (1)");
        // PAI holds only ID 1, so 9 points at nothing.
        if (caso == "chave estrangeira")
            return executar("INSERT INTO T (ID, REF) VALUES (2, 9)");
        if (caso == "obrigatório")
            return executar("INSERT INTO T (ID) VALUES (NULL)");
        if (caso == "regra do campo")
            return executar("INSERT INTO T (ID, POSITIVO) VALUES (2, -1)");
        if (caso == "texto longo")
            return executar("INSERT INTO T (ID, NOME) VALUES (2, 'ABCDEFGH')");
        // Scale 2 turns 123456.78 into 12345678, far above the 32767 that fits in the 16 bits
        // where the server keeps a NUMERIC(4,2).
        if (caso == "número fora do intervalo")
            return executar("INSERT INTO T (ID, VALOR) VALUES (2, 123456.78)");
        if (caso == "data inválida")
            return executar("INSERT INTO T (ID, D) VALUES (2, '2024-02-31')");
        // A single character fits the five of NOME, so the refusal comes from the character set
        // and not from the length.
        if (caso == "euro")
            return executar(QString::fromUtf8("INSERT INTO T (ID, NOME) VALUES (2, '€')"));
        if (caso == "emoji")
            return executar(QString::fromUtf8("INSERT INTO T (ID, NOME) VALUES (2, '\U0001F600')"));
        if (caso == "registro travado") {
            // This second connection keeps its update uncommitted until the block ends, so row 1
            // is still locked when the other update runs.
            Connection outra(*db);
            outra.exec("UPDATE T SET NOME = 'A' WHERE ID = 1");
            return executar("UPDATE T SET NOME = 'B' WHERE ID = 1");
        }
        if (caso == "objeto em uso") {
            // The prepared query must stay alive until the commit: it is what keeps T in use. The
            // DROP itself passes, and the refusal comes only when the transaction commits.
            fb::Query preparada(&c.database, &c.transaction);
            preparada.setSql("SELECT * FROM T");
            preparada.prepare();
            c.exec("DROP TABLE T");
            return Recusa([&] { c.transaction.commit(); });
        }
        if (caso == "nulos no novo campo obrigatório") {
            // The server accepts the statement and checks the existing row of PAI at the commit,
            // so the commit is what Recusa wraps.
            c.exec("ALTER TABLE PAI ADD NOVO INTEGER NOT NULL");
            return Recusa([&] { c.transaction.commit(); });
        }
        if (caso == "última coluna") {
            c.exec("CREATE TABLE SO (A INTEGER)");
            // Makes the table exist for good first; the drop and its commit are then wrapped
            // together, so a refusal from either one is caught.
            c.transaction.commit();
            return Recusa([&] {
                c.exec("ALTER TABLE SO DROP A");
                c.transaction.commit();
            });
        }
        if (caso == "dependências") {
            c.exec("CREATE VIEW V AS SELECT NOME FROM T");
            c.transaction.commit();
            return Recusa([&] {
                c.exec("DROP TABLE T");
                c.transaction.commit();
            });
        }
        // 40 characters against the limit of 31 that the sentence mentions.
        if (caso == "nome longo")
            return executar("ALTER TABLE T ADD " + QString(40, QLatin1Char('X')) + " INTEGER");
        if (caso == "conexão perdida") {
            Connection admin(*db);
            // Killed while its transaction is open: the work under way is lost, and said so.
            const fb::Value id = c.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
            c.exec("UPDATE T SET NOME = 'A' WHERE ID = 1");
            fb::Query matar(&admin.database, &admin.transaction);
            matar.setSql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
            matar.setParam("ID", id);
            matar.execSql();
            // The kill is committed before the next update, so that statement is the first to find
            // the connection gone.
            admin.transaction.commit();
            return executar("UPDATE T SET NOME = 'B' WHERE ID = 1");
        }
        // Port 1 of the same host, where no database server is expected to answer, so the
        // connection fails before any login.
        if (caso == "servidor ausente")
            return Abrir(testsupport::serverLogin().host + "/1:" + db->path(), testsupport::serverLogin().password);
        if (caso == "senha errada")
            return Abrir(db->connectionString(), "nao-e-a-senha");
        // The login is right and only the path is wrong, which keeps this case apart from the
        // wrong password.
        if (caso == "arquivo inexistente")
            return Abrir(db->connectionString() + ".nao-existe", testsupport::serverLogin().password);
        if (caso == "não é um banco") {
            // Written in the test database's folder, where the server can reach it. The file
            // exists and has a plausible size but no database header, so opening fails on its
            // content.
            QFile lixo(db->folder().file("lixo.fdb"));
            lixo.open(QIODevice::WriteOnly);
            lixo.write(QByteArray(32768, 'x'));
            lixo.close();
            return Abrir(testsupport::serverLogin().host + ':' + lixo.fileName(), testsupport::serverLogin().password);
        }
        qFatal("unknown case %s", qPrintable(caso));
    }

    static fb::Error Abrir(const QString& nome, const QString& senha)
    {
        // The database object goes away on return; the caller keeps only the error.
        fb::Database banco;
        banco.setDatabaseName(nome);
        banco.setParams({"user_name=" + testsupport::serverLogin().user, "password=" + senha});
        return Recusa([&] { banco.open(); });
    }

private slots:
    void init()
    {
        // Runs before each data row. The cases alter tables and kill connections, so each one
        // needs the schema as new.
        TABLARO_FRESH_DATABASE(db);
        for (const QString& sql : Esquema.split(';'))
            db->exec(sql);
    }
    void cleanup() { db.reset(); }

    void cadaRecusaTemSuaFrase_data()
    {
        QTest::addColumn<QString>("frase");
        // Each sentence ends in \r because Explicar puts the server's own message right after it.
        const auto caso = [](const char* nome, const char* frase) {
            QTest::newRow(nome) << QString::fromUtf8(frase);
        };
        caso(
            "repetido",
            "Já existe um registro com esse valor num campo que não admite repetição: mude o valor e grave de novo.\r");
        caso("chave estrangeira", "O registro está ligado a registros de outra tabela.\r");
        caso("obrigatório", "Um campo obrigatório ficou vazio.\r");
        caso("regra do campo", "Um valor não atende à regra do seu campo.\r");
        caso("texto longo", "Um texto é mais longo do que o tamanho do seu campo: encurte-o e grave de novo.\r");
        caso("número fora do intervalo", "Um número está fora do intervalo que o seu campo aceita.\r");
        caso("data inválida", "Um valor não é uma data ou um número válido para o seu campo.\r");
        caso("euro", "Um caractere não existe no conjunto de caracteres do banco de dados (por exemplo € ou um emoji).\r");
        caso("emoji", "Um caractere não existe no conjunto de caracteres do banco de dados (por exemplo € ou um emoji).\r");
        caso("registro travado", "O registro está sendo alterado por outro usuário; tente de novo.\r");
        caso("objeto em uso", "A tabela está em uso por outra conexão ou janela; feche-a e tente de novo.\r");
        caso("nulos no novo campo obrigatório",
             "A tabela já tem registros, e eles ficariam vazios no novo campo "
             "obrigatório: inclua o campo sem marcar \"Campo Obrigatório\".\r");
        caso("última coluna",
             "Uma tabela não pode ficar sem campos: inclua outro campo antes de excluir este, ou exclua a tabela.\r");
        caso("dependências",
             "Outros objetos do banco de dados (uma visão, um gatilho ou uma chave) dependem deste: "
             "exclua-os ou altere-os primeiro.\r");
        caso("nome longo",
             "O nome é longo demais: o banco de dados aceita nomes de até 31 caracteres; use um nome mais curto.\r");
        // A connection lost midway and a server that never answered get the same sentence, since
        // the user's remedy is the same.
        const char* semConexao = "Sem conexão com o servidor de banco de dados: confira se o computador do servidor "
                                 "está ligado, com o Firebird em execução, e se a rede chega até ele; depois tente de "
                                 "novo.\r";
        caso("conexão perdida", semConexao);
        caso("servidor ausente", semConexao);
        caso("senha errada",
             "O usuário ou a senha do banco de dados não conferem: corrija USUARIO_BANCO e SENHA_BANCO "
             "na seção [BASE] de Config.dat.\r");
        caso("arquivo inexistente",
             "O arquivo do banco de dados não foi encontrado ou não pôde ser aberto: confira o "
             "servidor e o endereço do banco em \"Configurar Conexão\".\r");
        caso("não é um banco", "O arquivo indicado não é um banco de dados.\r");
    }

    void cadaRecusaTemSuaFrase()
    {
        QFETCH(QString, frase);

        const fb::Error recusa = RecusaDoCaso(QString::fromUtf8(QTest::currentDataTag()));

        QCOMPARE(MensagensServidor::Frase(recusa), frase);
        // Explicar keeps the original message whole after the sentence, so the technical detail is
        // not lost.
        QCOMPARE(MensagensServidor::Explicar(recusa), frase + recusa.message());
    }

    // The system's file errors, most of them met for real by the settings writer
    // (a small file system of our own where the disk must be full or read-only).
    void cadaFalhaDoSistemaTemSuaFrase_data()
    {
        QTest::addColumn<QString>("frase");
        const char* cheio
            = "O disco está cheio: libere espaço nele (apague ou mova arquivos que não usa) e tente de novo.\r";
        const char* semPermissao = "O sistema não dá permissão para gravar ou ler neste arquivo ou pasta: peça essa "
                                   "permissão ao responsável pelo computador, ou use outra pasta.\r";
        QTest::newRow("disco cheio") << QString::fromUtf8(cheio);
        // A read-only disk and a missing permission are different system errors that share one
        // sentence.
        QTest::newRow("disco só de leitura") << QString::fromUtf8(semPermissao);
        QTest::newRow("sem permissão") << QString::fromUtf8(semPermissao);
        QTest::newRow("pasta inexistente") << QString::fromUtf8(
            "O arquivo ou a pasta não existe (foi apagado, movido ou renomeado): confira o caminho "
            "e tente de novo.\r");
        QTest::newRow("em uso") << QString::fromUtf8(
            "O arquivo está em uso por outro programa: feche esse programa e tente de novo.\r");
        QTest::newRow("nome longo") << QString::fromUtf8(
            "O nome do arquivo ou da pasta é longo demais: use um nome mais curto.\r");
    }

    void cadaFalhaDoSistemaTemSuaFrase()
    {
        QFETCH(QString, frase);
        const QString caso = QString::fromUtf8(QTest::currentDataTag());
        if (caso == QStringLiteral("sem permissão") || caso == QStringLiteral("em uso")) {
            // Not to be had for real here (the tests run as root; nothing else holds our files).
            const sys::FileError erro(QStringLiteral("Config.dat: reason"),
                                      caso == QStringLiteral("em uso") ? ETXTBSY : EACCES);
            QCOMPARE(MensagensServidor::Explicar(erro), frase + erro.message());
            return;
        }
        QTemporaryDir pasta;
        // The two cases whose names start with "disco" need a file system of their own; the others
        // use the temporary folder as it is.
        const bool pequeno = caso.startsWith(QStringLiteral("disco"));
        if (pequeno && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", pasta.path()}) != 0)
            QSKIP("mounting a small file system needs root");
        // Declared after the folder, so it runs first: the unmount comes before the folder is
        // removed, also when a check returns early.
        const auto desmontar = qScopeGuard([&] {
            if (pequeno)
                QProcess::execute("umount", {pasta.path()});
        });
        QString arquivo = pasta.filePath("Config.dat");
        if (caso == QStringLiteral("disco cheio")) {
            QFile enchimento(pasta.filePath("enchimento"));
            // Unbuffered, so that each write reaches the file system at once and the loop ends
            // when one fails for lack of space.
            enchimento.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            while (enchimento.write(QByteArray(1024, 'x')) > 0) { }
        } else if (caso == QStringLiteral("disco só de leitura")) {
            // The file must be written while the disk still accepts it; only then is the mount
            // turned read-only.
            ini::IniFile(arquivo).WriteString("BASE", "IP", "localhost");
            QCOMPARE(QProcess::execute("mount", {"-o", "remount,ro", pasta.path()}), 0);
        } else if (caso == QStringLiteral("pasta inexistente")) {
            arquivo = pasta.filePath("nao-existe/Config.dat");
        } else if (caso == QStringLiteral("nome longo")) {
            // 304 characters with the extension, above the 255 that Linux file systems commonly
            // allow for one name.
            arquivo = pasta.filePath(QString(300, QLatin1Char('n')) + ".dat");
        }

        // Stays empty if the write succeeds, and then the check below fails instead of reading an
        // error that is not there.
        std::optional<sys::FileError> erro;
        try {
            ini::IniFile(arquivo).WriteString("BASE", "TABELA", QString(2000, QLatin1Char('t')));
        } catch (const sys::FileError& e) {
            erro = e;
        }

        QVERIFY(erro);
        // The sentence itself names no file, so the system's message has to carry the path.
        QVERIFY2(erro->message().contains(arquivo), qPrintable(erro->message()));
        QCOMPARE(MensagensServidor::Frase(*erro), frase);
        QCOMPARE(MensagensServidor::Explicar(*erro), frase + erro->message());
    }

    void outrosErrosFicamComoSao()
    {
        // Without a server code there is no sentence: Frase is empty and Explicar gives the
        // message alone. The program's own exceptions pass through in the same way.
        const fb::Error semCodigo(QStringLiteral("The database is not connected"));
        const sys::Exception doPrograma(QStringLiteral("Selecione uma Tabela Primeiro"));

        QCOMPARE(MensagensServidor::Frase(semCodigo), QString());
        QCOMPARE(MensagensServidor::Explicar(semCodigo), semCodigo.message());
        QCOMPARE(MensagensServidor::Explicar(doPrograma), doPrograma.message());
    }
};

QTEST_GUILESS_MAIN(TestMensagensServidor)
#include "tst_mensagens_servidor.moc"
