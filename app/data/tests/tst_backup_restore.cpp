#include "base/Estado.h"
#include "data/Backup_Restore.h"
#include "data/DataModule.h"
#include "data/TarefaServidor.h"
#include "designer/Criar_Tabelas.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Service.h"
#include "fb/Transaction.h"
#include "ini/IniFile.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/FileRights.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <unistd.h>

Q_DECLARE_METATYPE(QList<LocalBackup>)

namespace {

const QString Sucesso = QStringLiteral("Backup Realizado com Sucesso");
const QString Restaurado = QString::fromUtf8("Restauração Realizada com Sucesso");
const QStringList TodasAsLinhas{"1|ANA", "2|BIA", "3|CAIO"};

QStringList Itens(const QListWidget* lista)
{
    QStringList textos;
    for (int i = 0; i < lista->count(); ++i)
        textos << lista->item(i)->text().trimmed();
    return textos;
}

void Escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
}

} // namespace

// The backup window driven as a user would, against the real server, in a program
// folder whose BD/ has the rights the set-up gives it.
class TestBackupRestore : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the program folder
    std::unique_ptr<testsupport::TestDatabase> db_;
    std::unique_ptr<TfrmBackup> janela_;

    TfrmBackup& janela() { return *janela_; }
    QString pastaBackup() const { return PastaBackup(Estado().CaminhoApp); }
    QString arquivoDeHoje() const { return ArquivoBackup(Estado().CaminhoApp, NomeBackupPadrao(QDate::currentDate())); }

    QStringList linhas() const { return db_->rows("SELECT ID, NOME FROM T ORDER BY ID"); }

    void abrir()
    {
        janela_ = std::make_unique<TfrmBackup>(nullptr);
        janela_->show();
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
    }


    void fazerBackup()
    {
        janela().edBackup->setFocus();
        testsupport::pressKey(Qt::Key_Return);
    }

    // Shows the page "Restore" and selects the file named `nome` in the list.
    void escolher(const QString& nome)
    {
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        const QList<QListWidgetItem*> achados = janela().Lista->findItems(nome, Qt::MatchExactly);
        QCOMPARE(achados.size(), 1);
        janela().Lista->setFocus();
        janela().Lista->setCurrentItem(achados.front());
    }

    void restaurar(const QString& nome)
    {
        escolher(nome);
        QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
    }

    void conexaoReaberta()
    {
        QVERIFY(DADOS->Base.connected());
        DADOS->Query.setSql("SELECT COUNT(*) FROM T");
        DADOS->Query.open();
        QVERIFY(DADOS->Query.next());
        DADOS->Query.close();
        QVERIFY(!janela().EmTarefa());
        QCOMPARE(janela().ProgressBar1->maximum(), 100);
        QCOMPARE(janela().ProgressBar1->value(), 0);
    }

private slots:
    void init()
    {
        pasta_ = std::make_unique<testsupport::ServerFolder>();
        db_ = std::make_unique<testsupport::TestDatabase>();
        db_->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        db_->exec("INSERT INTO T VALUES (1, 'ANA')");
        db_->exec("INSERT INTO T VALUES (2, 'BIA')");
        db_->exec("INSERT INTO T VALUES (3, 'CAIO')");
        // BD/ as the set-up leaves it: the server's group (that of a file the server made), setgid.
        const QString bd = pasta_->file("BD");
        QVERIFY(QDir().mkdir(bd));
        QCOMPARE(chown(QFile::encodeName(bd).constData(), uid_t(-1), QFileInfo(db_->path()).groupId()), 0);
        sys::setMode(bd, 02770);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado() = EstadoAplicacao{pasta_->path() + '/', login.host, db_->path(), login.user, login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
    }

    void cleanup()
    {
        janela_.reset();
        DestruirDADOS();
        db_.reset();
    }

    void windowAndItsControls()
    {
        abrir();
        QCOMPARE(janela().objectName(), QStringLiteral("frmBackup"));
        QCOMPARE(janela().windowTitle(), QStringLiteral("Backup e Restore"));
        QVERIFY(janela().windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(janela().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(janela().PageControl1->count(), 2);
        QCOMPARE(janela().PageControl1->tabText(0), QStringLiteral("Backup"));
        QCOMPARE(janela().PageControl1->tabText(1), QStringLiteral("Restore"));
        QCOMPARE(janela().PageControl1->currentWidget(), janela().TabSheet1);
        QCOMPARE(janela().TabSheet1->findChild<QLabel*>()->text(), QStringLiteral("Informe um Nome para o Backup:"));
        QVERIFY(janela().edBackup->font().bold());
        QCOMPARE(QApplication::focusWidget(), janela().edBackup);
        QCOMPARE(janela().edBackup->text(), NomeBackupPadrao(QDate::currentDate()));
        QCOMPARE(janela().SpeedButton2->text(), QStringLiteral("&Executar Backup"));
        QCOMPARE(janela().SpeedButton1->text(), QStringLiteral("&Restaurar Backup"));
        for (const QToolButton* botao : {janela().SpeedButton1, janela().SpeedButton2}) {
            QCOMPARE(botao->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!botao->icon().isNull());
        }
        QCOMPARE(janela().ProgressBar1->minimum(), 0);
        QCOMPARE(janela().ProgressBar1->maximum(), 100);
        QCOMPARE(janela().ProgressBar1->value(), 0);
        testsupport::pressKey(Qt::Key_Escape);
        QVERIFY(!janela().isVisible());
    }

    void defaultNameWithoutLeadingZeros_data()
    {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("nome");
        QTest::newRow("5 March 2010") << QDate(2010, 3, 5) << "5-3-2010";
        QTest::newRow("31 December 2024") << QDate(2024, 12, 31) << "31-12-2024";
        QTest::newRow("1 October 2009") << QDate(2009, 10, 1) << "1-10-2009";
    }

    void defaultNameWithoutLeadingZeros()
    {
        QFETCH(QDate, dia);
        QFETCH(QString, nome);
        QCOMPARE(NomeBackupPadrao(dia), nome);
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("mensagem");
        const QString fora = QString::fromUtf8("O Nome do Backup não pode conter \"/\" nem \"\\\", nem ser \".\" ou \"..\"");
        QTest::newRow("empty") << "" << "Informe um Nome para o Arquivo de Backup";
        QTest::newRow("up and out") << "../../tmp/x" << fora;
        QTest::newRow("absolute") << "/tmp/x" << fora;
        QTest::newRow("backslash") << "a\\b" << fora;
        QTest::newRow("dot") << "." << fora;
        QTest::newRow("dot dot") << ".." << fora;
    }

    // A refused name starts nothing: no file, no job, the connection as it was.
    void nameRules()
    {
        QFETCH(QString, nome);
        QFETCH(QString, mensagem);
        abrir();
        sys::ScriptedResponder responder;
        janela().edBackup->setText(nome);
        fazerBackup();
        QCOMPARE(responder.texts(), QStringList{mensagem});
        QCOMPARE(QDir(pastaBackup()).entryList(QDir::Files), QStringList());
        QVERIFY(janela().MemoServidor->toPlainText().isEmpty());
        QVERIFY(DADOS->Base.connected());
        QVERIFY(RecusaNomeBackup(QStringLiteral("BACKUP .. DE MARÇO")).isEmpty());
    }

    // The proposed name twice in a row: the same file, each time a whole backup.
    void twoBackupsInARowWithTheWindowOpen()
    {
        abrir();
        sys::ScriptedResponder responder;
        fazerBackup();
        db_->exec("INSERT INTO T VALUES (4, 'DUDA')");
        fazerBackup();

        QCOMPARE(responder.texts(), (QStringList{Sucesso, Sucesso}));
        QVERIFY2(janela().MemoServidor->toPlainText().contains("closing file, committing, and finishing"),
                 qPrintable(janela().MemoServidor->toPlainText()));
        conexaoReaberta();
        // A valid backup: the server restores it into a scratch database.
        testsupport::ServerFolder rascunho;
        fb::Service servico({Estado().ServidorIP, Estado().UsuarioBanco, Estado().SenhaBanco});
        servico.startRestore(arquivoDeHoje(), rascunho.file("copia.fdb"));
        servico.waitForEnd();
        fb::Database copia;
        fb::Transaction transacao(&copia);
        copia.setParams(testsupport::serverLogin().params());
        copia.setDatabaseName(Estado().ServidorIP + ':' + rascunho.file("copia.fdb"));
        copia.open();
        fb::Query contagem(&copia, &transacao);
        contagem.setSql("SELECT COUNT(*) FROM T");
        contagem.open();
        QVERIFY(contagem.next());
        QCOMPARE(testsupport::valueText(contagem.value(0)), QStringLiteral("4"));  // the second backup's rows
        contagem.close();
        copia.dropDatabase();
    }

    // Backup/ made at run time like BD/; the file readable by that group only.
    void rightsOfTheBackupFolderAndFile()
    {
        abrir();
        sys::ScriptedResponder responder;
        QVERIFY(!QFileInfo::exists(pastaBackup()));
        fazerBackup();
        QCOMPARE(responder.texts(), QStringList{Sucesso});

        const QFileInfo bd(Estado().CaminhoApp + "BD");
        QCOMPARE(QFileInfo(pastaBackup()).groupId(), bd.groupId());
        QCOMPARE(sys::modeOf(pastaBackup()), 02770u);
        QCOMPARE(QFileInfo(arquivoDeHoje()).groupId(), bd.groupId());
        QCOMPARE(sys::modeOf(arquivoDeHoje()), 0640u);
        QVERIFY(QFileInfo(arquivoDeHoje()).size() > 0);
    }

    // The server cannot enter the folder: its own text, no success, nothing left there.
    void backupToAFolderTheServerCannotWrite()
    {
        QVERIFY(QDir().mkdir(pastaBackup()));
        sys::setMode(pastaBackup(), 0700);
        abrir();
        sys::ScriptedResponder responder;
        fazerBackup();

        QCOMPARE(responder.texts().size(), 1);
        const QString texto = responder.texts().front();
        QVERIFY2(texto.startsWith("Erro no Backup: ") && texto.contains("cannot open backup file " + arquivoDeHoje()),
                 qPrintable(texto));
        QCOMPARE(QDir(pastaBackup()).entryList(QDir::Files), QStringList());
        conexaoReaberta();
    }

    // While the server works the window takes no command: Esc, the close box, the
    // buttons; the shared connection is closed meanwhile.
    void duringAJobTheWindowTakesNoCommands()
    {
        abrir();
        sys::ScriptedResponder responder;
        bool visto = false;
        SeguraTarefaServidor segura;  // a small backup may end before the window is driven
        testsupport::whenModal([&](QWidget* progresso) {
            QCOMPARE(progresso->objectName(), QStringLiteral("frmTarefaServidor"));
            QCOMPARE(progresso->windowModality(), Qt::ApplicationModal);
            QVERIFY(janela().EmTarefa());
            QVERIFY(!DADOS->Base.connected());
            QCOMPARE(janela().ProgressBar1->maximum(), 0);  // busy
            QTest::keyClick(janela().edBackup, Qt::Key_Escape);
            QTest::keyClick(janela().edBackup, Qt::Key_Return);
            QVERIFY(!janela().close());
            QTest::mouseClick(janela().SpeedButton2, Qt::LeftButton);
            QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
            QVERIFY(janela().isVisible());
            visto = true;
            segura.Soltar();
        });
        fazerBackup();

        QVERIFY(visto);
        QCOMPARE(responder.texts(), QStringList{Sucesso});
        QVERIFY(janela().isVisible());
        conexaoReaberta();
    }

    void restoreReplacesTheData_data()
    {
        QTest::addColumn<bool>("sobraTemporario");
        QTest::newRow("plain") << false;
        QTest::newRow("over a leftover temporary database") << true;
    }

    void restoreReplacesTheData()
    {
        QFETCH(bool, sobraTemporario);
        const QString temporario = BancoTemporario(db_->path());
        if (sobraTemporario)
            fb::Database::createDatabase(Estado().ServidorIP + ':' + temporario, Estado().UsuarioBanco,
                                         Estado().SenhaBanco);
        abrir();
        sys::ScriptedResponder responder;
        fazerBackup();
        db_->exec("DELETE FROM T WHERE ID = 2");
        db_->exec("INSERT INTO T VALUES (9, 'DEPOIS')");

        restaurar(QFileInfo(arquivoDeHoje()).fileName());

        QCOMPARE(responder.texts(), (QStringList{Sucesso, Restaurado}));
        QCOMPARE(linhas(), TodasAsLinhas);
        QVERIFY(!QFileInfo::exists(temporario));
        conexaoReaberta();
    }

    void failedRestoreLeavesEveryRow_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("erro");
        QTest::newRow("a text file named .fbk") << "texto" << "expected backup description record";
        QTest::newRow("another connection uses the database") << "em uso" << "could not drop database";
    }

    void failedRestoreLeavesEveryRow()
    {
        QFETCH(QString, caso);
        QFETCH(QString, erro);
        abrir();
        sys::ScriptedResponder responder;
        std::optional<testsupport::Connection> outra;
        QString nome = QStringLiteral("x.fbk");
        if (caso == "texto") {
            QVERIFY(QDir().mkdir(pastaBackup()));
            Escrever(pastaBackup() + "/x.fbk", "isto nao e um backup\n");
        } else {
            fazerBackup();
            nome = QFileInfo(arquivoDeHoje()).fileName();
            outra.emplace(*db_);
        }
        db_->exec("DELETE FROM T WHERE ID = 3");
        responder.clear();

        restaurar(nome);

        QCOMPARE(responder.texts().size(), 1);
        const QString texto = responder.texts().front();
        QVERIFY2(texto.startsWith(QString::fromUtf8("Erro na Restauração: ")) && texto.contains(erro),
                 qPrintable(texto));
        QCOMPARE(linhas(), (QStringList{"1|ANA", "2|BIA"}));
        QVERIFY(!QFileInfo::exists(BancoTemporario(db_->path())));
        conexaoReaberta();
    }

    void restoreWithNothingSelected()
    {
        abrir();
        sys::ScriptedResponder responder;
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Selecione um Backup para Restaurar"});
        QCOMPARE(linhas(), TodasAsLinhas);
        QVERIFY(DADOS->Base.connected());
    }

    void deleteKeyAsksFirst()
    {
        QVERIFY(QDir().mkdir(pastaBackup()));
        Escrever(pastaBackup() + "/velho.fbk", "x");
        abrir();
        sys::ScriptedResponder responder;
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        janela().Lista->setFocus();
        testsupport::pressKey(Qt::Key_Delete);
        QCOMPARE(responder.texts(), QStringList{"Nenhum Arquivo Selecionado"});

        responder.clear();
        responder.answer(sys::ButtonNo);
        escolher("velho.fbk");
        testsupport::pressKey(Qt::Key_Delete);
        QCOMPARE(responder.records().size(), size_t(1));
        const sys::DialogRecord& pergunta = responder.records().front();
        QCOMPARE(pergunta.caption, QStringLiteral("Deseja Excluir este Arquivo de Backup Permanentemente"));
        QCOMPARE(pergunta.text, QStringLiteral("Deseja Excluir este Arquivo de Backup Permanentemente\rvelho.fbk"));
        QCOMPARE(pergunta.icon, sys::DialogIcon::Question);
        QCOMPARE(pergunta.buttons, sys::DialogButtons(sys::ButtonYes | sys::ButtonNo));
        QCOMPARE(pergunta.defaultButton, sys::ButtonNo);
        QVERIFY(QFile::exists(pastaBackup() + "/velho.fbk"));

        responder.answer(sys::ButtonYes);
        testsupport::pressKey(Qt::Key_Delete);
        QVERIFY(!QFile::exists(pastaBackup() + "/velho.fbk"));
        QCOMPARE(Itens(janela().Lista), QStringList());
    }

    // The file view shows backups by their ending in any letter case; the folder view
    // enters a folder; the places hold the program's Backup/, home, the root, the volumes.
    void placesFoldersAndFiles()
    {
        QVERIFY(QDir().mkpath(pastaBackup() + "/antigos"));
        for (const char* nome : {"A.FBK", "b.fbk", "c.txt", "d.fbk.old"})
            Escrever(pastaBackup() + '/' + nome, "x");
        Escrever(pastaBackup() + "/antigos/e.Fbk", "x");
        abrir();
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);

        QCOMPARE(janela().PastaAtual(), pastaBackup());
        QCOMPARE(Itens(janela().Lista), (QStringList{"A.FBK", "b.fbk"}));
        QCOMPARE(Itens(janela().DirectoryListBox1).first(), QStringLiteral("/"));
        QCOMPARE(Itens(janela().DirectoryListBox1).last(), QStringLiteral("antigos"));
        QCOMPARE(janela().DirectoryListBox1->currentItem()->text().trimmed(), QStringLiteral("Backup"));

        janela().DirectoryListBox1->setFocus();
        janela().DirectoryListBox1->setCurrentRow(janela().DirectoryListBox1->count() - 1);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(janela().PastaAtual(), pastaBackup() + "/antigos");
        QCOMPARE(Itens(janela().Lista), QStringList{"e.Fbk"});

        QStringList lugares;
        for (int i = 0; i < janela().DriveComboBox1->count(); ++i)
            lugares << janela().DriveComboBox1->itemData(i).toString();
        QCOMPARE(lugares.mid(0, 3), (QStringList{pastaBackup(), QDir::homePath(), "/"}));
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
            if (volume.isValid() && volume.isReady())
                QVERIFY2(lugares.contains(volume.rootPath()), qPrintable(volume.rootPath()));
        janela().DriveComboBox1->setCurrentIndex(2);
        emit janela().DriveComboBox1->activated(2);
        QCOMPARE(janela().PastaAtual(), QStringLiteral("/"));
        QCOMPARE(Itens(janela().DirectoryListBox1).first(), QStringLiteral("/"));
    }

    void placesListEachFolderOnce()
    {
        const QList<LocalBackup> locais = LocaisDeBackup(
            "/opt/tablaro/", "/home/ana", {{"dados", "/"}, {"pendrive", "/media/ana/PENDRIVE"}, {"casa", "/home/ana"}});
        QStringList textos;
        for (const LocalBackup& local : locais)
            textos << local.texto;
        QCOMPARE(textos, (QStringList{"Backup do Programa (/opt/tablaro/Backup)", "Pasta Pessoal (/home/ana)",
                                      "Raiz do Sistema (/)", "pendrive (/media/ana/PENDRIVE)"}));
    }

    void serverOnThisMachine_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<bool>("local");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("with a port") << "LOCALHOST/3051" << true;
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("this machine's name") << QSysInfo::machineHostName() << true;
        QTest::newRow("another host") << "servidor.empresa.local" << false;
        QTest::newRow("an address") << "192.168.0.10" << false;
    }

    void serverOnThisMachine()
    {
        QFETCH(QString, servidor);
        QFETCH(bool, local);
        QCOMPARE(ServidorNestaMaquina(servidor), local);
    }

    // "&Backup e Restore" follows "Criar e Alterar &Tabelas"; without a connection it
    // says so and opens the designer instead.
    void mainMenuItem_data()
    {
        QTest::addColumn<bool>("conectado");
        QTest::addColumn<QString>("aberta");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("connected") << true << "frmBackup" << QStringList();
        QTest::newRow("not connected") << false << "frmTabelas"
                                       << QStringList{QString::fromUtf8("Crie Primeiro uma Tabela, ou Configure a Conexão")};
    }

    void mainMenuItem()
    {
        QFETCH(bool, conectado);
        QFETCH(QString, aberta);
        QFETCH(QStringList, mensagens);
        ini::IniFile config(pasta_->file("Config.dat"));
        config.WriteString("BASE", "IP", Estado().ServidorIP);
        config.WriteString("BASE", "TABELA", db_->path());
        config.WriteString("BASE", "SENHA_BANCO", Estado().SenhaBanco);
        TForm1 form(pasta_->path());
        if (!conectado)
            DADOS->Base.close();

        auto* item = testsupport::control<QAction>(&form, "BackupeRestore1");
        QCOMPARE(item->text(), QStringLiteral("&Backup e Restore"));
        const QList<QAction*> manutencao = form.menuBar()->actions().at(1)->menu()->actions();
        const qsizetype posicao = manutencao.indexOf(item);
        QVERIFY(posicao > 0);
        QCOMPARE(manutencao.at(posicao - 1)->objectName(), QStringLiteral("CriarTabelas1"));

        sys::ScriptedResponder responder;
        QString vista;
        testsupport::whenModal([&](QWidget* modal) {
            vista = modal->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        item->trigger();
        QCOMPARE(vista, aberta);
        QCOMPARE(responder.texts(), mensagens);
    }
};

QTEST_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
