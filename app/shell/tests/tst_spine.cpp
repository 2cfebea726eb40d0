/*
 * Runs the real window and data module inside the test process, against a Firebird server that
 * must be running on this machine. Each case gets an empty program folder and a reset Estado(),
 * may write a Config.dat there, and then calls iniciar, which follows the program's own start
 * order. A ScriptedResponder takes the place of the message boxes: it gives the prepared answers
 * and records what would have been shown, so an empty record means a silent start. Real modal
 * windows are closed by a callback that has to be registered before the window opens.
 */
#include "base/Configuracao.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "ini/IniFile.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Platform.h"
#include "sys/Processes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

// Start-up, the main window and the data module, in a fresh program folder each time.
class TestSpine : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the server may write its backups there

    // Without a slash at the end, unlike Estado().CaminhoApp.
    QString pasta() const { return pasta_->path(); }

    // Address and path go to the section given, but the password goes to BASE in any case. With
    // "OUTRA", BASE holds a password and neither address nor path.
    void escreverConfig(const QString& secao, const QString& ip, const QString& tabela)
    {
        ini::IniFile config(pasta() + QStringLiteral("/Config.dat"));
        config.WriteString(secao, QStringLiteral("IP"), ip);
        config.WriteString(secao, QStringLiteral("TABELA"), tabela);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"), login.password);
    }

    // The first-use Yes opens the connection dialog: close it, noting which window it was.
    QString janelaDoSim_;
    // Must be called before iniciar: the dialog opens inside it and blocks until this callback
    // closes it.
    void fecharJanelaDoSim()
    {
        testsupport::whenModal([this](QWidget* janela) {
            janelaDoSim_ = janela->objectName();
            janela->close();
        });
    }

    // The program's start order, up to the end of the first showing.
    std::unique_ptr<TForm1> iniciar()
    {
        // The window comes first, since its constructor reads Config.dat into Estado(), from which
        // CriarDADOS connects.
        auto form = std::make_unique<TForm1>(pasta());
        CriarDADOS();
        form->showMaximized();
        // FormShow is queued by the first show event and runs within this wait, together with its
        // questions. Answers and modal callbacks must therefore be ready before iniciar is called.
        QTest::qWait(50);  // lets the first showing's handler run
        return form;
    }

private slots:
    void init()
    {
        pasta_ = std::make_unique<testsupport::ServerFolder>();
        janelaDoSim_.clear();
        // Estado() outlives a case. Without this reset the path and address of one case would
        // connect the next one to a database it did not ask for.
        Estado() = EstadoAplicacao{{}, {}, {}, Configuracao::UsuarioBancoPadrao, Configuracao::SenhaBancoPadrao};
    }

    void cleanup()
    {
        // Runs after a failed case too, and after cases that never made a module. The case's
        // window is a local variable and is already gone by now.
        DestruirDADOS();
        // Also a global: a case that stops halfway must not leave the next ones in this mode.
        CriandoProtecao = false;
    }

    // The fresh folder has no Config.dat, so FormShow goes to PrimeiroAcesso, and the Yes leads on
    // to the connection dialog.
    void firstStartAsksHowToConfigure()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);  // No opens the designer, tested with it
        fecharJanelaDoSim();
        auto form = iniciar();
        QCOMPARE(janelaDoSim_, QStringLiteral("frmConexao"));

        // One record in all: the server check found the guardian running and added no message of
        // its own.
        QCOMPARE(responder.records().size(), size_t(1));
        const sys::DialogRecord& pergunta = responder.records().front();
        QCOMPARE(pergunta.caption, QStringLiteral("Primeiro Acesso ao Sistema"));
        QCOMPARE(pergunta.text, QString::fromUtf8("Configurar Sistema: \r(SIM) para Configurar Conexão com Banco já "
                                                  "Existente\r(NÃO) para Criar um Banco de Dados"));
        QCOMPARE(pergunta.icon, sys::DialogIcon::Question);
        QCOMPARE(pergunta.buttons, sys::DialogButtons(sys::ButtonYes | sys::ButtonNo));
        QCOMPARE(pergunta.defaultButton, sys::ButtonNo);

        QCOMPARE(Estado().CaminhoApp, pasta() + QLatin1Char('/'));
        QCOMPARE(Estado().ServidorIP, QString());
        QCOMPARE(Estado().UsuarioBanco, QStringLiteral("SYSDBA"));
        // The module is there but unconnected, as no database path was ever read.
        QVERIFY(!DADOS->Base.connected());
        QVERIFY(QDir(pasta() + QStringLiteral("/Backup")).exists());
        QVERIFY(QDir(pasta() + QStringLiteral("/Relatorios")).exists());
        QVERIFY(!QFile::exists(Estado().ArquivoConfig()));  // reading never creates it
        QCOMPARE(form->windowTitle(), QStringLiteral("TABLARO - BANCO DO DADOS VOK"));
        QVERIFY(form->isMaximized());
    }

    void startWithConfigConnectsWithoutQuestion()
    {
        testsupport::TestDatabase db;
        // Written before iniciar, because the window's constructor is what reads it.
        escreverConfig(QStringLiteral("BASE"), testsupport::serverLogin().host, db.path());
        sys::ScriptedResponder responder;
        auto form = iniciar();

        // Covers three things at once: no first-use question, no connection error and no warning
        // about the server.
        QCOMPARE(responder.records().size(), size_t(0));
        QVERIFY(DADOS->Base.connected());
        // Host and path are joined by a colon: "localhost" and "/tmp/a.fdb" give
        // "localhost:/tmp/a.fdb".
        QCOMPARE(Estado().ConexaoBanco(), testsupport::serverLogin().host + QLatin1Char(':') + db.path());
    }

    void emptyCredentialsMeanTheirDefaults_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("usuarioLido");
        QTest::addColumn<QString>("senhaLida");
        // Taken from the constant, so the rows still hold when the default password changes.
        const QString padrao = Configuracao::SenhaBancoPadrao;
        QTest::newRow("both empty") << "" << "" << "SYSDBA" << padrao;
        // Each value falls back by itself: the blank user becomes SYSDBA while the password OUTRA
        // is kept. Two spaces count as empty.
        QTest::newRow("blank user") << "  " << "OUTRA" << "SYSDBA" << "OUTRA";
        QTest::newRow("empty password") << "ADMIN" << "" << "ADMIN" << padrao;
    }
    void emptyCredentialsMeanTheirDefaults()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        {
            // The writer has a block of its own, so it is gone before LerConexao opens the same
            // file.
            ini::IniFile config(pasta() + QStringLiteral("/Config.dat"));
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("USUARIO_BANCO"), usuario);
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"), senha);
        }
        // Starts with empty credentials, unlike the reset Estado(), so the defaults found below
        // can only come from LerConexao.
        EstadoAplicacao estado{pasta() + QLatin1Char('/'), {}, {}, {}, {}};

        Configuracao::LerConexao(estado);

        QTEST(estado.UsuarioBanco, "usuarioLido");
        QTEST(estado.SenhaBanco, "senhaLida");
    }

    // Written by hand, readable by everyone: made private at start when it holds the password.
    void aHandWrittenPasswordBecomesPrivate_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        QTest::addColumn<bool>("privado");
        QTest::newRow("with SENHA_BANCO") << QByteArray("[BASE]\nIP=localhost\nSENHA_BANCO=outra\n") << true;
        QTest::newRow("without it") << QByteArray("[BASE]\nIP=localhost\n") << false;
    }
    void aHandWrittenPasswordBecomesPrivate()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(bool, privado);
        QFile arquivo(pasta() + QStringLiteral("/Config.dat"));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        arquivo.close();
        // The usual rights of a file written in an editor: 0644, readable by everyone.
        const QFileDevice::Permissions aberto = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(arquivo.setPermissions(aberto));
        EstadoAplicacao estado{pasta() + QLatin1Char('/'), {}, {}, {}, {}};

        Configuracao::LerConexao(estado);

        // Qt also reports the rights of the current user as separate flags. They are masked out,
        // so that only owner, group and others are compared: 0600 when the file holds a password,
        // 0644 unchanged when it does not.
        QCOMPARE(arquivo.permissions() & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 privado ? QFileDevice::Permissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) : aberto);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        QCOMPARE(arquivo.readAll(), conteudo);  // nothing of the file changes but its rights
    }

    // A settings file that cannot be trusted: one clear message, the window usable, the file as it was.
    void untrustworthyConfigDat_data()
    {
        QTest::addColumn<QByteArray>("conteudo");  // $IP, $TABELA and $SENHA stand for a working connection
        QTest::addColumn<QString>("mensagem");     // the start of the one message; empty when none
        const QByteArray base("[BASE]\r\nIP=$IP\r\nTABELA=$TABELA\r\nSENHA_BANCO=$SENHA\r\n");
        // Empty content tells the test to make a folder in the file's place.
        QTest::newRow("a folder") << QByteArray() << QString::fromUtf8("Erro na Conexão: ");
        // The length is given because the content holds zero bytes, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x00\x01\xff\xfe garbage \x00[[[=\n\x7f", 19)
                                 << QString::fromUtf8("Erro na Conexão: ");
        // The replacement swaps a single byte, so the first line has 4096 semicolons and the
        // second the remaining 10481663. The settings come after all that and must still be found.
        QTest::newRow("10 MB of filler") << QByteArray(10 * 1024 * 1024, ';').replace(4096, 1, "\n") + "\r\n" + base
                                         << QString();
        // The mark stands directly before "[BASE]", which must be recognised as a section all the
        // same.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") + base << QString();
        QTest::newRow("TABELA at no database")
            << QByteArray("[BASE]\r\nIP=$IP\r\nTABELA=$LIXO\r\nSENHA_BANCO=$SENHA\r\n")
            << QString::fromUtf8("Erro na ConexãoO arquivo indicado não é um banco de dados.\r");
    }
    void untrustworthyConfigDat()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, mensagem);
        testsupport::TestDatabase db;
        // An existing file that is no database, so the failure is about its content and not about
        // a missing path.
        const QString lixo = db.folder().file(QStringLiteral("lixo.fdb"));
        QFile arquivoLixo(lixo);
        QVERIFY(arquivoLixo.open(QIODevice::WriteOnly));
        arquivoLixo.write(QByteArray(65536, 'x'));
        arquivoLixo.close();
        const QString caminho = pasta() + QStringLiteral("/Config.dat");
        if (conteudo.isEmpty()) {
            QVERIFY(QDir().mkdir(caminho));
        } else {
            // The placeholders are replaced in conteudo itself, so the comparison at the end is
            // with the bytes really written.
            conteudo.replace("$IP", testsupport::serverLogin().host.toUtf8())
                .replace("$TABELA", db.path().toUtf8())
                .replace("$LIXO", lixo.toUtf8())
                .replace("$SENHA", testsupport::serverLogin().password.toUtf8());
            QFile config(caminho);
            QVERIFY(config.open(QIODevice::WriteOnly));
            config.write(conteudo);
        }
        sys::ScriptedResponder responder;
        auto form = iniciar();

        // No expected message means that the settings work: the start connects without a word.
        if (mensagem.isEmpty()) {
            QCOMPARE(responder.texts(), QStringList());
            QVERIFY(DADOS->Base.connected());
        } else {
            QCOMPARE(responder.texts().size(), 1);
            // Only the beginning is compared, because the rest of the text may vary with the
            // cause.
            QVERIFY2(responder.texts().front().startsWith(mensagem), qPrintable(responder.texts().front()));
            QVERIFY(!DADOS->Base.connected());
        }
        // Holds for every row: bad settings never keep the window from appearing.
        QVERIFY(form->isVisible());
        if (!conteudo.isEmpty()) {
            QFile config(caminho);
            QVERIFY(config.open(QIODevice::ReadOnly));
            QVERIFY(config.readAll() == conteudo);  // nothing of the file is lost
        }
    }

    void connectionFailureIsReportedWithTheServersText_data()
    {
        QTest::addColumn<QString>("secao");
        QTest::addColumn<QString>("tabela");
        QTest::newRow("no BASE section") << "OUTRA" << "/x.fdb";
        QTest::newRow("missing database file") << "BASE" << "/nao/existe/Base.fdb";
    }

    void connectionFailureIsReportedWithTheServersText()
    {
        QFETCH(QString, secao);
        QFETCH(QString, tabela);
        escreverConfig(secao, QStringLiteral("localhost"), tabela);
        sys::ScriptedResponder responder;
        auto form = iniciar();

        // CriarDADOS has met the same settings before FormShow runs, yet only one message may
        // reach the user.
        QCOMPARE(responder.texts().size(), 1);
        const QString texto = responder.texts().front();
        // "Erro na Conexão" alone has 15 characters, so a text longer than 30 must bring at least
        // 16 more of explanation.
        QVERIFY2(texto.startsWith(QString::fromUtf8("Erro na Conexão")) && texto.size() > 30, qPrintable(texto));
        // The text is shown on the screen, so the default password must not appear in it.
        QVERIFY(!texto.contains(Configuracao::SenhaBancoPadrao));
        QVERIFY(!DADOS->Base.connected());
    }

    void guardianCheck_data()
    {
        QTest::addColumn<bool>("instaladorExiste");
        QTest::addColumn<int>("mensagens");
        // The first message announces that the server is missing; the second, asking for a manual
        // installation, comes only when the installer cannot be started.
        QTest::newRow("installer runs") << true << 1;
        QTest::newRow("installer missing") << false << 2;
    }

    void guardianCheck()
    {
        QFETCH(bool, instaladorExiste);
        QFETCH(int, mensagens);
        const QString instalador = pasta() + QStringLiteral("/instalar-firebird.sh");
        if (instaladorExiste) {
            QFile script(instalador);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit 0\n");
            // Without the execute right the script could not be started, and this row would turn
            // into the other one.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        sys::ScriptedResponder responder;
        // No process has this name and the executable's path does not exist, so the check goes
        // past both and reaches the installer. The start command is not used on this path.
        VerificarServidor(QStringLiteral("guardiao-que-nao-roda"), pasta() + QStringLiteral("/nao-instalado"), instalador,
                          {QStringLiteral("/bin/false"), {}});
        QCOMPARE(responder.texts().size(), mensagens);
        QCOMPARE(responder.texts().front(),
                 QString::fromUtf8("Atenção, não foi Encontrado a Instalação do Gerenciado de Banco de Dados\r"
                                   "Por Favor Instale o Gerenciador Agora!"));
        if (mensagens == 2)
            QCOMPARE(responder.texts().back(),
                     QString::fromUtf8("O Tablaro necessita do gerenciador do banco de dados instalado\rpor favor "
                                       "instale-o manualmente na pasta do programa\r( instalar-firebird.sh )"));

        // Cleared, so that the count below is of the second call alone.
        responder.clear();
        // The installer is still passed in, but the running guardian ends the check at its first
        // step.
        VerificarServidor(QStringLiteral("fbguard"), QString::fromLatin1(sys::FirebirdGuardianPath), instalador,
                          {QStringLiteral("/bin/false"), {}});  // the running server's guardian
        QCOMPARE(responder.records().size(), size_t(0));
    }

    // The guardian's executable is there but nothing runs it: the server is started, not installed.
    void installedButStoppedServerIsStarted()
    {
        const QString marca = pasta() + QStringLiteral("/iniciado");
        // Both scripts append their own name and arguments to the same marker file, so it shows
        // which of them ran, and a second run would add a second line.
        const QString iniciar = pasta() + QStringLiteral("/iniciar.sh");
        const QString instalador = pasta() + QStringLiteral("/instalar-firebird.sh");
        for (const QString& script : {iniciar, instalador}) {
            QFile arquivo(script);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(QStringLiteral("#!/bin/sh\necho \"$0 $*\" >> '%1'\n").arg(marca).toUtf8());
            arquivo.setPermissions(arquivo.permissions() | QFileDevice::ExeOwner);
        }
        sys::ScriptedResponder responder;

        // The test's own executable plays the installed guardian: the check only asks whether the
        // file exists.
        VerificarServidor(QStringLiteral("guardiao-que-nao-roda"), QCoreApplication::applicationFilePath(), instalador,
                          {iniciar, QStringLiteral("start firebird3.0")});

        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("O servidor de banco de dados está instalado mas parado; iniciando…")});
        // Can be read at once, since VerificarServidor waits for the script to end.
        QFile feito(marca);
        QVERIFY(feito.open(QIODevice::ReadOnly));
        QCOMPARE(feito.readAll(), (iniciar + QStringLiteral(" start firebird3.0\n")).toUtf8());  // the installer never ran
    }

    void startCommandGoesThroughThePrivilegePrompt()
    {
        const sys::Command comando = sys::StartServiceCommand(QStringLiteral("firebird3.0"));
        QCOMPARE(comando.program, QStringLiteral("pkexec"));
        // Either form is right: one for a machine with systemd, the other for one with init
        // scripts.
        QVERIFY2(comando.parameters == QStringLiteral("systemctl start firebird3.0")
                     || comando.parameters == QStringLiteral("/etc/init.d/firebird3.0 start"),
                 qPrintable(comando.parameters));
    }

    void statusBarShowsTimeAndLongDate()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        fecharJanelaDoSim();
        auto form = iniciar();
        QCOMPARE(testsupport::control<QLabel>(form.get(), QStringLiteral("Painel1"))->text(),
                 sys::formats().longDate(QDate::currentDate()));
        // The panel above is compared with the same formatter that filled it, which would not show
        // a wrong wording. This fixed date does: Portuguese names, and the day 5 written as 05.
        QCOMPARE(sys::formats().longDate(QDate(2010, 3, 5)), QString::fromUtf8("sexta-feira, 05 de março de 2010"));
        // The clock moves on while the test runs, so its form is checked and not its value.
        QVERIFY(QTime::fromString(testsupport::control<QLabel>(form.get(), QStringLiteral("Painel0"))->text(),
                                  QStringLiteral("HH:mm:ss")).isValid());
    }

    void sairEndsWithoutQuestion()
    {
        testsupport::TestDatabase db;
        escreverConfig(QStringLiteral("BASE"), testsupport::serverLogin().host, db.path());
        sys::ScriptedResponder responder;
        auto form = iniciar();
        QVERIFY(DADOS->Base.connected());
        // The action ends in closeEvent. The open table holds no unsaved work here, so nothing is
        // asked and the window goes away.
        testsupport::control<QAction>(form.get(), QStringLiteral("Sair1"))->trigger();
        QVERIFY(!form->isVisible());
        QCOMPARE(responder.records().size(), size_t(0));
    }

    void toolButtonsAnswerTheirAccelerators()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        fecharJanelaDoSim();
        auto form = iniciar();
        QString aberta;
        // Registered only after iniciar, when the first-use dialog has come and gone, so this one
        // catches the window opened by the key.
        testsupport::whenModal([&](QWidget* janela) {
            aberta = janela->objectName();
            janela->close();
        });
        // Alt+T is the key that Botao takes from "&Tabelas". The designer opens without a
        // connection, and the click returns once the callback has closed it.
        QTest::keyClick(form.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(aberta, QStringLiteral("frmTabelas"));
    }

    void createDataBase()
    {
        // The server creates the file, not the test, so the folder must be one where the server
        // may write.
        testsupport::ServerFolder pastaServidor;
        Estado().SenhaBanco = testsupport::serverLogin().password;
        // Made without a window: Estado() has no database path, so the module starts unconnected.
        CriarDADOS();
        const QString caminho = pastaServidor.file(QStringLiteral("Base.fdb"));
        DADOS->CreateDataBase(caminho);
        QVERIFY(QFile::exists(caminho));
        // Creating a database does not connect the module to it.
        QVERIFY(!DADOS->Base.connected());
        try {
            DADOS->CreateDataBase(caminho);
            QFAIL("creating over an existing file must fail");
        } catch (const sys::Exception& e) {
            // The second call meets the file made by the first and must refuse it with exactly
            // this text.
            QCOMPARE(e.message(), QStringLiteral("ERROR : CreateDataBase"));
        }
    }

    void createTabelaAndRecreatedModuleCommits()
    {
        testsupport::TestDatabase db;
        // Estado() is filled by hand, so neither a window nor a Config.dat is needed for the
        // module to connect.
        Estado().ServidorIP = testsupport::serverLogin().host;
        Estado().CaminhoBanco = db.path();
        Estado().SenhaBanco = testsupport::serverLogin().password;
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
        sys::ScriptedResponder responder;

        DADOS->CreateTabela(QStringLiteral("CREATE TABLE CLIENTES (\r\nCODIGO INTEGER,\r\nNOME VARCHAR(50)\r\n)"));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("Tabela Criada com Sucesso")});

        try {
            DADOS->CreateTabela(QStringLiteral("CREATE TABLE CLIENTES (X INTEGER)"));
            QFAIL("a second CLIENTES must be refused");
        } catch (const sys::Exception& e) {
            // The server's own text must come along, which is seen by its naming the table.
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Erro na Criação da Tabela: ")) &&
                         e.message().contains(QStringLiteral("CLIENTES")),
                     qPrintable(e.message()));
        }

        // In this mode CreateTabela keeps quiet: success shows no message, and a failure comes as
        // EAbort instead of an exception with a text for the user.
        CriandoProtecao = true;
        responder.clear();
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, DADOS->CreateTabela(QStringLiteral("CREATE TABLE CLIENTES (X INTEGER)")));
        DADOS->CreateTabela(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(20))"));
        QCOMPARE(responder.records().size(), size_t(0));
        CriandoProtecao = false;

        // Destroying the module commits; the new one reconnects and sees both tables.
        DestruirDADOS();
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
        // RDB$RELATIONS is Firebird's own list of tables, where unquoted names are stored in
        // capitals.
        DADOS->Query.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                           "('CLIENTES', 'USERSYS')"));
        DADOS->Query.open();
        QVERIFY(DADOS->Query.next());
        // CLIENTES and USERSYS: the two refused attempts in between undid neither.
        QCOMPARE(DADOS->Query.asInt64(0), std::int64_t(2));
        DADOS->Query.close();
    }

    void refusedChangeIsShownAndStaysPending()
    {
        testsupport::TestDatabase db;
        db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))"));
        db.exec(QStringLiteral("INSERT INTO T VALUES (1, 'ANA')"));
        Estado().ServidorIP = testsupport::serverLogin().host;
        Estado().CaminhoBanco = db.path();
        Estado().SenhaBanco = testsupport::serverLogin().password;
        CriarDADOS();
        DADOS->IBTable.setSql(QStringLiteral("select * from T"));
        dataset::ClientDataSet& tabela = DADOS->TABELA;
        tabela.Open();
        sys::ScriptedResponder responder;

        tabela.Insert();
        // The key 1 is already taken by ANA, so the server must refuse this record.
        tabela.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
        tabela.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("BIA"));
        // Post sends the record at once. The refusal arrives as a message and not as an exception,
        // so the test simply goes on.
        tabela.Post();
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(QString::fromUtf8("Registro não Gravado. Erro: ")) &&
                     responder.texts().front().contains(QStringLiteral("PRIMARY or UNIQUE KEY")),
                 qPrintable(responder.texts().front()));
        // The refused record is still kept as one pending change, and what the user typed is not
        // lost.
        QCOMPARE(tabela.ChangeCount(), 1);

        // Mended, the same record goes with the next sending.
        tabela.Edit();
        tabela.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
        tabela.Post();
        // Still the one message from before: the second sending added none.
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(tabela.ChangeCount(), 0);
        // Read back by SQL, so BIA comes from the server and not from the data set's own copy.
        DADOS->Query.setSql(QStringLiteral("SELECT NOME FROM T WHERE ID = 2"));
        DADOS->Query.open();
        QVERIFY(DADOS->Query.next());
        QCOMPARE(DADOS->Query.asString(0), QStringLiteral("BIA"));
        DADOS->Query.close();
    }

    // The status bar says how long ago the last backup was, in red when there is none;
    // a double click opens the backup window, and a backup made there shows at once.
    void backupReminderInTheStatusBar()
    {
        testsupport::TestDatabase db;
        testsupport::makeProgramFolder(pasta(), db);
        escreverConfig(QStringLiteral("BASE"), testsupport::serverLogin().host, db.path());
        sys::ScriptedResponder responder;
        auto form = iniciar();
        QLabel* painel = testsupport::control<QLabel>(form.get(), QStringLiteral("PainelBackup"));
        // FormShow has already filled the panel by the time iniciar returns.
        QCOMPARE(painel->text(), QString::fromUtf8("Último backup: nenhum"));
        QVERIFY(painel->styleSheet().contains(QStringLiteral("red")));

        QString aberta;
        // Set before the double click, which does not return until the backup window has closed.
        testsupport::whenModal([&](QWidget* janela) {
            aberta = janela->objectName();
            testsupport::pressKey(Qt::Key_Return);  // "&Executar Backup" under today's name
            janela->close();
        });
        QTest::mouseDClick(painel, Qt::LeftButton);
        QCOMPARE(aberta, QStringLiteral("frmBackup"));
        QCOMPARE(responder.texts(), QStringList{"Backup Realizado com Sucesso"});
        // The panel is refreshed as BackupeRestore1Click ends, so the new text is there without
        // waiting for a timer. A backup made today counts as 0 days old.
        QCOMPARE(painel->text(), QString::fromUtf8("Último backup: há 0 dias"));
        // The red of the first check must be taken away again, not merely left unset.
        QVERIFY(!painel->styleSheet().contains(QStringLiteral("red")));
    }
};

// Makes a full QApplication, since these cases create widgets in the test process itself.
QTEST_MAIN(TestSpine)
#include "tst_spine.moc"
