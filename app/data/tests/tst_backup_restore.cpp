/*
 * Runs the backup and restore window end to end and compares messages, rows and files with what
 * they were before. init gives every case a fresh program folder, database and DADOS; cleanup
 * takes the window, DADOS and the database down again. A case usually opens the window, makes a
 * backup, changes the rows and then restores or backs up again. Answers and modal callbacks must
 * be set before the key or click, which comes back when the work is over. AoEntrarNaEtapa lets a
 * case step in at a chosen point of that work.
 */
#include "base/Estado.h"
#include "common/ProgressoAdiado.h"
#include "data/Backup_Restore.h"
#include "data/DataModule.h"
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
#include "sys/TerminationSignals.h"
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
#include <QProcess>
#include <QProgressBar>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <ibase.h>

#include <csignal>
#include <unistd.h>

Q_DECLARE_METATYPE(QList<LocalBackup>)
Q_DECLARE_METATYPE(EtapaBackup)

namespace {

const QString Sucesso = QStringLiteral("Backup Realizado com Sucesso");
const QString Restaurado = QString::fromUtf8("Restauração Realizada com Sucesso");
// The form db_->rows gives: the columns of a row joined by "|", in the order of ID.
const QStringList TodasAsLinhas{"1|ANA", "2|BIA", "3|CAIO"};

QStringList Itens(const QListWidget* lista)
{
    QStringList textos;
    // Trimmed, because the folder view is compared by name alone, whatever space stands around a
    // name.
    for (int i = 0; i < lista->count(); ++i)
        textos << lista->item(i)->text().trimmed();
    return textos;
}

void Escrever(const QString& caminho, const QByteArray& conteudo)
{
    QFile arquivo(caminho);
    // A failed check in a helper leaves the helper only; the case that called it goes on with its
    // next line.
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
}

QByteArray Conteudo(const QString& caminho)
{
    QFile arquivo(caminho);
    // A missing file gives a text of its own, so a before-and-after comparison tells "gone" from
    // "empty".
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<nenhum>");
}

QString Pergunta(const QString& nome)
{
    return QString::fromUtf8("Restaurar o backup %1? O banco de dados atual será substituído por ele.").arg(nome);
}

QString Incompleto(const QString& nome)
{
    return QString::fromUtf8("O arquivo de backup %1 está incompleto ou foi alterado; nada foi restaurado.").arg(nome);
}

// The link to the server broke while its job ran (the job itself has ended meanwhile).
fb::Error LigacaoPerdida()
{
    // The message and the codes are set separately. The cases that throw this expect "Sem conexão
    // com o servidor" on the screen, words not found in this text, so the program must supply
    // them.
    fb::Error erro(
        "Unable to complete network request to host \"localhost\".\n-Error reading data from the connection.");
    erro.setCodes({isc_network_error, isc_net_read_err});
    return erro;
}

} // namespace

// The backup window driven as a user would, against the real server, in a program
// folder whose BD/ has the rights the set-up gives it.
class TestBackupRestore : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the program folder
    std::unique_ptr<testsupport::TestDatabase> db_;
    std::unique_ptr<TfrmBackup> janela_;
    std::optional<sys::TerminationSignals> pedidoDeFim_;  // as the program installs it
    // Empty when nothing is mounted. It is set after the mount has worked and emptied by cleanup,
    // so only a real mount is undone, and once.
    QString montagem_;                                    // a small file system mounted for the case

    TfrmBackup& janela() { return *janela_; }
    QString pastaBackup() const { return PastaBackup(Estado().CaminhoApp); }
    QString arquivoDeHoje() const { return ArquivoBackup(Estado().CaminhoApp, NomeBackupPadrao(QDate::currentDate())); }

    // Asks db_ and not the window's DADOS, so the rows can be read whatever state the shared
    // connection is in. The fixed order makes two readings comparable.
    QStringList linhas() const { return db_->rows("SELECT ID, NOME FROM T ORDER BY ID"); }

    QStringList backupsDeSeguranca() const
    {
        // The pattern ends in ".fbk", so the proofs beside the backups, "….fbk.conferencia", are
        // not counted. A folder that does not exist gives an empty list.
        return QDir(pastaBackup()).entryList({"antes-da-restauracao-*.fbk"}, QDir::Files, QDir::Name);
    }

    // What the folder holds besides the backups and their proofs: temporary files.
    QStringList sobrasNaPasta() const
    {
        QStringList sobras = QDir(pastaBackup()).entryList(QDir::Files);
        sobras.removeIf([](const QString& nome) { return nome.endsWith(".fbk") || nome.endsWith(".fbk.conferencia"); });
        return sobras;
    }

    // The backup under today's name with rows 1 to 3, then the live rows changed.
    void backupEDepoisAlteracoes()
    {
        // A responder of its own, gone when the helper ends, keeps this success message out of the
        // texts the case checks later. The rows are then 1|ANA, 3|CAIO and 9|DEPOIS, so a restore
        // is seen both by BIA coming back and by DEPOIS going. The window must already be open.
        sys::ScriptedResponder responder;
        fazerBackup();
        QCOMPARE(responder.texts(), QStringList{Sucesso});
        db_->exec("DELETE FROM T WHERE ID = 2");
        db_->exec("INSERT INTO T VALUES (9, 'DEPOIS')");
    }

    void abrir()
    {
        janela_ = std::make_unique<TfrmBackup>(nullptr);
        janela_->show();
        // Focus exists for the application only in an active window; keys sent earlier would reach
        // nothing.
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
    }


    void fazerBackup()
    {
        // Enter in the name field starts the backup under whatever name the field holds. The call
        // returns after the job and its message, so the callers can check at once.
        janela().edBackup->setFocus();
        testsupport::pressKey(Qt::Key_Return);
    }

    // Shows the page "Restore" and selects the file named `nome` in the list.
    void escolher(const QString& nome)
    {
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        const QList<QListWidgetItem*> achados = janela().Lista->findItems(nome, Qt::MatchExactly);
        // Exactly one match is required before front() is used; a missing file stops here.
        QCOMPARE(achados.size(), 1);
        janela().Lista->setFocus();
        janela().Lista->setCurrentItem(achados.front());
    }

    void restaurar(const QString& nome)
    {
        // The click asks its questions before it returns, so the answers must be queued
        // beforehand.
        escolher(nome);
        QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
    }

    void conexaoReaberta()
    {
        // The job closes the shared connection. Being connected again is not enough, so a query is
        // run on it too; the bar must have left its busy range 0 to 0 for 0 to 100, standing at 0.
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
        // Qt Test calls init before each case and before each row of a data-driven one. The order
        // matters: makeProgramFolder needs the folder and the database, and CriarDADOS runs once
        // Estado() names the server, the file and the login.
        pasta_ = std::make_unique<testsupport::ServerFolder>();
        db_ = std::make_unique<testsupport::TestDatabase>();
        db_->exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))");
        db_->exec("INSERT INTO T VALUES (1, 'ANA')");
        db_->exec("INSERT INTO T VALUES (2, 'BIA')");
        db_->exec("INSERT INTO T VALUES (3, 'CAIO')");
        testsupport::makeProgramFolder(pasta_->path(), *db_);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        // CaminhoApp ends in a slash, as the code that appends "BD" to it expects.
        Estado() = EstadoAplicacao{pasta_->path() + '/', login.host, db_->path(), login.user, login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
    }

    void cleanup()
    {
        // The callback may hold references to locals of the case that has just ended, so it is
        // dropped before any event is processed here.
        AoEntrarNaEtapa({});
        if (pedidoDeFim_) {
            QCoreApplication::processEvents();  // the request reaches the loop
            pedidoDeFim_.reset();
            // A request to end leaves every event loop from then on: one run of the
            // application's own loop sets that back.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        if (!montagem_.isEmpty())
            QCOMPARE(QProcess::execute("umount", {std::exchange(montagem_, {})}), 0);
        // The window goes before the data module it works with, and the data module before the
        // database it is connected to.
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
        // Neither of the two buttons may be there: the mask gives nonzero as soon as one of the
        // flags is set.
        QVERIFY(!(janela().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(janela().PageControl1->count(), 2);
        QCOMPARE(janela().PageControl1->tabText(0), QStringLiteral("Backup"));
        QCOMPARE(janela().PageControl1->tabText(1), QStringLiteral("Restore"));
        QCOMPARE(janela().PageControl1->currentWidget(), janela().TabSheet1);
        QCOMPARE(janela().TabSheet1->findChild<QLabel*>()->text(), QStringLiteral("Informe um Nome para o Backup:"));
        QVERIFY(janela().edBackup->font().bold());
        // This holds only because abrir waited for the window to become active.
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
        // The zero in 10 stays: a conversion that stripped zeros in general would give "1-1-2009".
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
        // One message covers every refusal but the empty name. With a separator accepted,
        // "../../tmp/x" would put the file outside Backup/.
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
        // True for an empty folder and for one never made: either way no file came of the refused
        // name.
        QCOMPARE(QDir(pastaBackup()).entryList(QDir::Files), QStringList());
        QVERIFY(janela().MemoServidor->toPlainText().isEmpty());
        QVERIFY(DADOS->Base.connected());
        // The rule on ".." concerns the whole name. Two dots inside a longer name, spaces and
        // accented letters are allowed, so the reason returned is empty.
        QVERIFY(RecusaNomeBackup(QStringLiteral("BACKUP .. DE MARÇO")).isEmpty());
    }

    // The proposed name twice in a row: the same file, each time a whole backup.
    void twoBackupsInARowWithTheWindowOpen()
    {
        abrir();
        sys::ScriptedResponder responder;
        fazerBackup();
        // Added between the two backups, so the count in the restored copy tells which one the
        // file holds: 3 for the first, 4 for the second.
        db_->exec("INSERT INTO T VALUES (4, 'DUDA')");
        fazerBackup();

        QCOMPARE(responder.texts(), (QStringList{Sucesso, Sucesso}));
        // A closing line from the server's own log, so the memo shows the job followed to its end
        // and not just started.
        QVERIFY2(janela().MemoServidor->toPlainText().contains("closing file, committing, and finishing"),
                 qPrintable(janela().MemoServidor->toPlainText()));
        conexaoReaberta();
        // A valid backup: the server restores it into a scratch database.
        testsupport::ServerFolder rascunho;
        // The file is restored through a service connection made here, not by the window, so the
        // check does not depend on the code under test.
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
        // The query is closed before the database under it is dropped, and the drop comes while
        // `rascunho`, which holds the file, still exists.
        contagem.close();
        copia.dropDatabase();
    }

    // Backup/ made at run time like BD/; the file readable by that group only.
    void rightsOfTheBackupFolderAndFile()
    {
        abrir();
        sys::ScriptedResponder responder;
        // Checked first, so the rights seen below are those the program gives a folder it makes
        // itself.
        QVERIFY(!QFileInfo::exists(pastaBackup()));
        fazerBackup();
        QCOMPARE(responder.texts(), QStringList{Sucesso});

        const QFileInfo bd(Estado().CaminhoApp + "BD");
        QCOMPARE(QFileInfo(pastaBackup()).groupId(), bd.groupId());
        // Owner and group may do everything, others nothing. The leading 2 is the set-group-ID
        // bit: what is created inside takes the folder's group, which is how program and server
        // share the files.
        QCOMPARE(sys::modeOf(pastaBackup()), 02770u);
        QCOMPARE(QFileInfo(arquivoDeHoje()).groupId(), bd.groupId());
        // The group may read the file but not write it, and others have no access.
        QCOMPARE(sys::modeOf(arquivoDeHoje()), 0640u);
        QVERIFY(QFileInfo(arquivoDeHoje()).size() > 0);
    }

    // The server cannot enter the folder: its own text, no success, nothing left there.
    void backupToAFolderTheServerCannotWrite()
    {
        QVERIFY(QDir().mkdir(pastaBackup()));
        // With 0700 the folder's group has no access, and that is the way the server gets in. The
        // folder is made before the window opens, so the program finds it existing.
        sys::setMode(pastaBackup(), 0700);
        abrir();
        sys::ScriptedResponder responder;
        fazerBackup();

        QCOMPARE(responder.texts().size(), 1);
        const QString texto = responder.texts().front();
        // Two parts are checked: the program's own prefix, and the server's words with the full
        // path it could not open.
        QVERIFY2(texto.startsWith("Erro no Backup: ") && texto.contains("cannot open backup file " + arquivoDeHoje()),
                 qPrintable(texto));
        QCOMPARE(QDir(pastaBackup()).entryList(QDir::Files), QStringList());
        // A failed job must give back the connection and the bar just as a good one does.
        conexaoReaberta();
    }

    // While the server works the window takes no command: Esc, the close box, the
    // buttons; the shared connection is closed meanwhile.
    void duringAJobTheWindowTakesNoCommands()
    {
        abrir();
        sys::ScriptedResponder responder;
        bool visto = false;
        ProgressoEmTeste segura({.segurar = true});  // a small backup may end before the window is driven
        // Registered before the backup starts, because fazerBackup does not return while the
        // progress window is up.
        testsupport::whenModal([&](QWidget* progresso) {
            QCOMPARE(progresso->objectName(), QStringLiteral("frmTarefaServidor"));
            QCOMPARE(progresso->windowModality(), Qt::ApplicationModal);
            QVERIFY(janela().EmTarefa());
            QVERIFY(!DADOS->Base.connected());
            QCOMPARE(janela().ProgressBar1->maximum(), 0);  // busy
            // The keys, the close and the clicks are aimed at the window behind the progress
            // dialog, and it must ignore each of them while EmTarefa holds.
            QTest::keyClick(janela().edBackup, Qt::Key_Escape);
            QTest::keyClick(janela().edBackup, Qt::Key_Return);
            QVERIFY(!janela().close());
            QTest::mouseClick(janela().SpeedButton2, Qt::LeftButton);
            QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
            QVERIFY(janela().isVisible());
            visto = true;
            // Lets the held progress end; without it the modal window would stay and fazerBackup
            // would not return.
            segura.Soltar();
        });
        fazerBackup();

        // Without this flag the case would pass even if the progress window had never appeared and
        // none of the checks above had run.
        QVERIFY(visto);
        // One message only: had the Enter or a click got through during the job, a second backup
        // would have left its own text here.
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

    // Asked first (No the default), the live database kept in a safety backup with its
    // proof, named in the end's message; restoring that brings back what was replaced.
    void restoreReplacesTheData()
    {
        QFETCH(bool, sobraTemporario);
        const QString temporario = BancoTemporario(db_->path());
        abrir();
        backupEDepoisAlteracoes();
        const QStringList depois = linhas();
        if (sobraTemporario)
            fb::Database::createDatabase(Estado().ServidorIP + ':' + temporario, Estado().UsuarioBanco,
                                         Estado().SenhaBanco);
        // Taken from the program's own function and compared below with what the window shows. It
        // is empty exactly when no temporary database was left over.
        const QString sobra = ExplicarRestauracaoInterrompida(Estado().CaminhoApp, db_->path());
        QCOMPARE(sobra.isEmpty(), !sobraTemporario);
        sys::ScriptedResponder responder;
        if (sobraTemporario)
            responder.answer(sys::ButtonOk);  // the leftover told first
        // Answers are used up in the order queued: OK for the leftover's notice, when there is
        // one, then Yes to the restore.
        responder.answer(sys::ButtonYes);
        const QString nome = QFileInfo(arquivoDeHoje()).fileName();

        restaurar(nome);

        // Checked before front() is called on the list; the texts shown on failure tell why no
        // safety backup was made.
        QVERIFY2(backupsDeSeguranca().size() == 1, qPrintable(responder.texts().join("\n")));
        const QString seguranca = pastaBackup() + '/' + backupsDeSeguranca().front();
        QStringList esperadas;
        if (sobraTemporario)
            esperadas << sobra;
        esperadas << Pergunta(nome) << Restaurado + "\rO banco anterior foi guardado em " + seguranca;
        QCOMPARE(responder.texts(), esperadas);
        if (sobraTemporario)
            QVERIFY2(esperadas.front().contains(temporario), qPrintable(esperadas.front()));
        // The leftover's notice takes record 0 when it is shown, which moves the question to
        // record 1.
        const sys::DialogRecord& pergunta = responder.records().at(sobraTemporario ? 1 : 0);
        QCOMPARE(pergunta.buttons, sys::DialogButtons(sys::ButtonYes | sys::ButtonNo));
        QCOMPARE(pergunta.defaultButton, sys::ButtonNo);
        // BIA is back and DEPOIS is gone, so the data come from the backup and are not mixed with
        // the live rows.
        QCOMPARE(linhas(), TodasAsLinhas);
        QVERIFY(!QFileInfo::exists(temporario));
        QVERIFY(QFileInfo::exists(seguranca + ".conferencia"));
        QCOMPARE(sys::modeOf(seguranca), 0640u);
        QCOMPARE(sobrasNaPasta(), QStringList());
        conexaoReaberta();

        responder.clear();
        responder.answer(sys::ButtonYes);
        // The second round restores the safety backup itself: it must hold the rows as they stood
        // just before the first restore, 1, 3 and 9.
        restaurar(QFileInfo(seguranca).fileName());
        QVERIFY2(linhas() == depois, qPrintable(responder.texts().join("\n")));
        QCOMPARE(backupsDeSeguranca().size(), 2);  // each restore keeps what it replaced, under its own name
    }

    // No, the default answer, changes nothing and makes nothing.
    void restoreAnsweredNo()
    {
        abrir();
        backupEDepoisAlteracoes();
        const QStringList depois = linhas();
        sys::ScriptedResponder responder;
        // No answer was queued, so the question gets its default, No. One text in the record means
        // nothing further was asked or reported.
        restaurar(QFileInfo(arquivoDeHoje()).fileName());
        QCOMPARE(responder.texts(), QStringList{Pergunta(QFileInfo(arquivoDeHoje()).fileName())});
        QCOMPARE(linhas(), depois);
        QCOMPARE(backupsDeSeguranca(), QStringList());
        conexaoReaberta();
    }

    void failedRestoreLeavesEveryRow_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("a text file named .fbk")
            << "texto" << QString::fromUtf8("não é um backup do banco de dados, ou está danificado.\r");
        QTest::newRow("another connection uses the database")
            << "em uso"
            << QString::fromUtf8("Há 1 outro(s) computador(es) conectado(s) a este banco de dados; feche o TABLARO "
                                 "neles antes de restaurar.");
    }

    void failedRestoreLeavesEveryRow()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        abrir();
        std::optional<testsupport::Connection> outra;
        QString nome = QStringLiteral("x.fbk");
        if (caso == "texto") {
            // Made by the program's own function, so that the folder has the rights the server
            // needs; the failure then comes from the file's content and not from access.
            CriarPastaBackup(Estado().CaminhoApp);
            Escrever(pastaBackup() + "/x.fbk", "isto nao e um backup\n");
        } else {
            backupEDepoisAlteracoes();
            nome = QFileInfo(arquivoDeHoje()).fileName();
            // A second connection to the same database, kept until the case ends: it is the "1
            // outro(s)" of the expected message.
            outra.emplace(*db_);
        }
        const QStringList antes = linhas();
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        responder.answer(sys::ButtonYes);  // also without a proof

        restaurar(nome);

        // Only the last text is the outcome; how many questions come before it differs between the
        // two cases.
        const QString texto = responder.texts().back();
        QVERIFY2(texto.contains(mensagem), qPrintable(texto));
        // The unreadable file fails in the server, so its message joins the program's prefix, the
        // server's reason and the assurance that the database is unchanged. The other case is
        // refused by the program and carries no server text.
        if (caso == "texto")
            QVERIFY2(texto.startsWith(QString::fromUtf8("Erro na Restauração: "))
                         && texto.contains("expected backup description record")
                         && texto.endsWith(QString::fromUtf8("continua como estava.")),
                     qPrintable(texto));
        else
            QCOMPARE(backupsDeSeguranca(), QStringList());  // refused before anything was made
        QCOMPARE(linhas(), antes);
        QVERIFY(!QFileInfo::exists(BancoTemporario(db_->path())));
        QCOMPARE(sobrasNaPasta(), QStringList());
        conexaoReaberta();
    }

    void truncatedBackupIsRefused_data()
    {
        QTest::addColumn<bool>("comConferencia");
        QTest::newRow("with its proof") << true;
        QTest::newRow("without a proof") << false;
    }

    // The first part of a good backup: refused, with its proof before anything else;
    // without one once the restored copy is counted. The live rows stay as they were.
    void truncatedBackupIsRefused()
    {
        QFETCH(bool, comConferencia);
        db_->exec("CREATE TABLE U (ID INTEGER)");
        // U gets its three rows before the backup and nothing changes them later, so the count of
        // 3 at the end shows that the live database was not touched.
        db_->exec("INSERT INTO U SELECT ID FROM T");
        abrir();
        backupEDepoisAlteracoes();
        const QStringList antes = linhas();
        const QString cortado = pastaBackup() + "/cortado.fbk";
        const QByteArray inteiro = Conteudo(arquivoDeHoje());
        // Keeps the first 80 percent: of 10000 bytes, 8000. The start stays valid, so the file
        // looks like a backup and only its end is missing.
        Escrever(cortado, inteiro.left(inteiro.size() * 8 / 10));
        // The proof copied is that of the whole file, which the shortened one no longer matches.
        if (comConferencia)
            QVERIFY(QFile::copy(ArquivoConferencia(arquivoDeHoje()), ArquivoConferencia(cortado)));
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        responder.answer(sys::ButtonYes);

        restaurar("cortado.fbk");

        QCOMPARE(responder.texts().back(), Incompleto("cortado.fbk"));
        // With the proof the refusal is the only text, since it comes before any question. Without
        // one, the restore question and the question about the missing proof come first, 2 + 1 =
        // 3.
        QCOMPARE(responder.texts().size(), comConferencia ? 1 : 3);  // without a proof: both questions first
        QCOMPARE(linhas(), antes);
        QCOMPARE(db_->rows("SELECT COUNT(*) FROM U"), QStringList{"3"});
        QVERIFY(!QFileInfo::exists(BancoTemporario(db_->path())));
        // Checked with a proof only, where the refusal comes before any work; without one the
        // restore has already gone as far as counting the copy.
        if (comConferencia)
            QCOMPARE(backupsDeSeguranca(), QStringList());
        conexaoReaberta();
    }

    void faultAtAStepKeepsWhatWasThere_data()
    {
        // `etapa` is the step at which the fault strikes. Rows with `sinal` false must name a step
        // with a server job, as the callback then uses the service it is given.
        QTest::addColumn<EtapaBackup>("etapa");
        QTest::addColumn<bool>("sinal");        // a request to end; else the server's link breaks
        QTest::addColumn<QString>("mensagem");  // how the one message shown begins; "" for none
        const QString backup = QStringLiteral("Erro no Backup: Sem conexão com o servidor de banco de dados: ");
        const QString seguranca
            = QString::fromUtf8("Erro na Restauração: o banco de dados atual não pôde ser guardado");
        const QString restauracao = QString::fromUtf8("Erro na Restauração: Sem conexão com o servidor");
        // An empty message means silence: after a request to end, the program shows no error and
        // no success.
        QTest::newRow("backup job, signal") << EtapaBackup::Backup << true << "";
        QTest::newRow("backup job, link lost") << EtapaBackup::Backup << false << backup;
        QTest::newRow("backup taking its place, signal") << EtapaBackup::TrocaDoBackup << true << "";
        QTest::newRow("safety backup, signal") << EtapaBackup::Seguranca << true << "";
        QTest::newRow("safety backup, link lost") << EtapaBackup::Seguranca << false << seguranca;
        QTest::newRow("restore into the copy, signal") << EtapaBackup::CopiaTemporaria << true << "";
        QTest::newRow("restore into the copy, link lost") << EtapaBackup::CopiaTemporaria << false << restauracao;
        QTest::newRow("counting the copy, signal") << EtapaBackup::ConferenciaDaCopia << true << "";
        QTest::newRow("replacement, signal") << EtapaBackup::Substituicao << true << "";
    }

    // A fault at any step before the replacement: the earlier backup of the name
    // byte-identical, the live rows as they were, no temporary file or copy left, and
    // after a request to end nothing more starts.
    void faultAtAStepKeepsWhatWasThere()
    {
        QFETCH(EtapaBackup, etapa);
        QFETCH(bool, sinal);
        QFETCH(QString, mensagem);
        // Installed before anything raises SIGTERM, whose default action would kill the test
        // program. It is a member so that cleanup can undo the request even when a check fails
        // midway.
        pedidoDeFim_.emplace([] { QApplication::exit(0); });
        abrir();
        backupEDepoisAlteracoes();
        const QStringList antes = linhas();
        // The whole content is kept, not the size or the time, so a file rewritten with other
        // bytes is noticed.
        const QByteArray backupAntes = Conteudo(arquivoDeHoje());
        const QByteArray conferenciaAntes = Conteudo(ArquivoConferencia(arquivoDeHoje()));
        QStringList etapas;
        QString explicacao;
        // Set after backupEDepoisAlteracoes, so the steps of that first backup are neither
        // recorded nor disturbed.
        AoEntrarNaEtapa([&](EtapaBackup vista, fb::Service* servico) {
            etapas << QString::number(int(vista));
            // The text is read while the checked copy and the safety backup are both in place;
            // after the case they are cleaned up and it would be empty.
            if (vista == EtapaBackup::Substituicao)  // as the next start would find it, had the program died here
                explicacao = ExplicarRestauracaoInterrompida(Estado().CaminhoApp, db_->path());
            if (vista != etapa)
                return;
            if (sinal) {
                ::raise(SIGTERM);
                return;
            }
            // The job is let finish before the error is thrown. The server is then no longer
            // writing, and what the program removes afterwards cannot appear again.
            servico->waitForEnd();
            throw LigacaoPerdida();
        });
        const bool deBackup = etapa == EtapaBackup::Backup || etapa == EtapaBackup::TrocaDoBackup;
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        if (deBackup)
            fazerBackup();
        else
            restaurar(QFileInfo(arquivoDeHoje()).fileName());

        QStringList mensagens = responder.texts();
        // A restore shows its question first; taken off, it leaves no text or one, as in a backup,
        // and the same checks serve both.
        if (!deBackup)
            QCOMPARE(mensagens.takeFirst(), Pergunta(QFileInfo(arquivoDeHoje()).fileName()));
        QCOMPARE(mensagens.size(), mensagem.isEmpty() ? 0 : 1);
        if (!mensagem.isEmpty())
            QVERIFY2(mensagens.front().startsWith(mensagem), qPrintable(mensagens.front()));
        // The last step entered is the one disturbed: a later number here would mean that the work
        // went on after the fault.
        QCOMPARE(etapas.last(), QString::number(int(etapa)));  // nothing began after it
        QCOMPARE(sys::TerminationSignals::requested(), sinal);
        QCOMPARE(linhas(), antes);
        // QVERIFY and not QCOMPARE, which would print two binary files when they differ.
        QVERIFY(Conteudo(arquivoDeHoje()) == backupAntes);
        QVERIFY(Conteudo(ArquivoConferencia(arquivoDeHoje())) == conferenciaAntes);
        QVERIFY(!QFileInfo::exists(BancoTemporario(db_->path())));
        QCOMPARE(sobrasNaPasta(), QStringList());
        // What a user would read after a crash at this point: where the checked copy is, that the
        // database was not replaced, and where the safety backup lies.
        if (etapa == EtapaBackup::Substituicao)
            QVERIFY2(explicacao.contains(BancoTemporario(db_->path()) + " guarda a última cópia conferida")
                         && explicacao.contains(QString::fromUtf8("não foi substituído"))
                         && explicacao.contains(pastaBackup() + "/antes-da-restauracao-"),
                     qPrintable(explicacao));
        // Once the program has cleaned up, there is no interrupted restore left to explain.
        QCOMPARE(ExplicarRestauracaoInterrompida(Estado().CaminhoApp, db_->path()), QString());
        QVERIFY(DADOS->Base.connected());
    }

    // Backup/ on a small file system that the second backup of the name fills: the
    // first stays byte for byte, with its proof, and the reason is told.
    void fullDiskKeepsTheEarlierBackup()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QVERIFY(QDir().mkdir(pastaBackup()));
        // The mounted root gets the group of BD and mode 2770, the same rights the program gives
        // the folder, so that lack of space is the only thing in the way.
        const QString opcoes
            = QStringLiteral("size=1m,mode=2770,gid=%1").arg(QFileInfo(Estado().CaminhoApp + "BD").groupId());
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", opcoes, "tablaro-teste", pastaBackup()}) != 0)
            QSKIP("this machine mounts no file system here");
        // Set only now that the mount has worked: cleanup unmounts whatever path stands here and
        // fails if it cannot.
        montagem_ = pastaBackup();
        abrir();
        // The first backup needs the free space, so it is made before the disk is filled.
        backupEDepoisAlteracoes();
        const QByteArray backupAntes = Conteudo(arquivoDeHoje());
        const QByteArray conferenciaAntes = Conteudo(ArquivoConferencia(arquivoDeHoje()));
        {
            QFile enchimento(pastaBackup() + "/enchimento");
            QVERIFY(enchimento.open(QIODevice::WriteOnly));
            const QByteArray bloco(4096, 'x');
            // Writes blocks of 4096 bytes until one fails. The flush is needed because QFile
            // buffers: write alone may report success for data that no longer fits.
            while (enchimento.write(bloco) == bloco.size() && enchimento.flush()) { }
        }
        sys::ScriptedResponder responder;

        fazerBackup();

        QCOMPARE(responder.texts().size(), 1);
        const QString texto = responder.texts().front();
        // The start names the cause and the end assures the user that the earlier file was kept,
        // under its own name.
        QVERIFY2(texto.startsWith(QString::fromUtf8("Erro no Backup: Acabou o espaço no disco"))
                     && texto.endsWith(QString::fromUtf8("O backup anterior %1 foi mantido como estava.")
                                           .arg(QFileInfo(arquivoDeHoje()).fileName())),
                 qPrintable(texto));
        QVERIFY(Conteudo(arquivoDeHoje()) == backupAntes);
        QVERIFY(Conteudo(ArquivoConferencia(arquivoDeHoje())) == conferenciaAntes);
        // Only the filler remains, so the unfinished new backup was removed from the full disk.
        QCOMPARE(sobrasNaPasta(), QStringList{"enchimento"});
        conexaoReaberta();
    }

    void restoreWithNothingSelected()
    {
        abrir();
        sys::ScriptedResponder responder;
        // Showing the page selects no file, so the click has nothing to restore and must stop at
        // the message.
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        QTest::mouseClick(janela().SpeedButton1, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Selecione um Backup para Restaurar"});
        QCOMPARE(linhas(), TodasAsLinhas);
        QVERIFY(DADOS->Base.connected());
    }

    void deleteKeyAsksFirst()
    {
        QVERIFY(QDir().mkdir(pastaBackup()));
        // One byte is enough: the list goes by the file's ending, and deleting does not need a
        // valid backup.
        Escrever(pastaBackup() + "/velho.fbk", "x");
        abrir();
        sys::ScriptedResponder responder;
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);
        janela().Lista->setFocus();
        testsupport::pressKey(Qt::Key_Delete);
        // With no file selected there is no question, only the notice.
        QCOMPARE(responder.texts(), QStringList{"Nenhum Arquivo Selecionado"});

        // Drops the earlier notice, so that the question is the one record counted below.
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
        // The file is still selected after the No, so Delete asks about it again without a new
        // choice.
        testsupport::pressKey(Qt::Key_Delete);
        QVERIFY(!QFile::exists(pastaBackup() + "/velho.fbk"));
        QCOMPARE(Itens(janela().Lista), QStringList());
    }

    // A file the system keeps: said with its reason, and it stays in the list.
    void fileThatCannotBeDeleted()
    {
        QVERIFY(QDir().mkdir(pastaBackup()));
        const QString preso = pastaBackup() + "/preso.fbk";
        Escrever(preso, "x");
        // The immutable flag keeps even root from deleting the file, which mere permissions would
        // not. Where it cannot be set the case is skipped.
        if (QProcess::execute("chattr", {"+i", preso}) != 0)
            QSKIP("this file system keeps no file from its owner");
        // Runs on every way out, including a failed check; otherwise the file could not be removed
        // with its folder.
        const auto solto = qScopeGuard([&] { QProcess::execute("chattr", {"-i", preso}); });
        abrir();
        escolher("preso.fbk");
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        testsupport::pressKey(Qt::Key_Delete);
        // The question and then the failure; the reason after the colon comes from the system, so
        // only the beginning of the text is fixed.
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY2(
            responder.texts().back().startsWith(QString::fromUtf8("Não foi possível excluir o arquivo preso.fbk: ")),
            qPrintable(responder.texts().back()));
        QCOMPARE(Itens(janela().Lista), QStringList{"preso.fbk"});
    }

    // The file view shows backups by their ending in any letter case; the folder view
    // enters a folder; the places hold the program's Backup/, home, the root, the volumes.
    void placesFoldersAndFiles()
    {
        QVERIFY(QDir().mkpath(pastaBackup() + "/antigos"));
        // Two of the four count as backups: "A.FBK" despite its capitals and "b.fbk". In
        // "d.fbk.old" the ending is ".old", so it stays out.
        for (const char* nome : {"A.FBK", "b.fbk", "c.txt", "d.fbk.old"})
            Escrever(pastaBackup() + '/' + nome, "x");
        Escrever(pastaBackup() + "/antigos/e.Fbk", "x");
        abrir();
        janela().PageControl1->setCurrentWidget(janela().TabSheet2);

        QCOMPARE(janela().PastaAtual(), pastaBackup());
        QCOMPARE(Itens(janela().Lista), (QStringList{"A.FBK", "b.fbk"}));
        // The folder view begins at the root, marks the current folder "Backup" as its current
        // item and ends with the folder inside it.
        QCOMPARE(Itens(janela().DirectoryListBox1).first(), QStringLiteral("/"));
        QCOMPARE(Itens(janela().DirectoryListBox1).last(), QStringLiteral("antigos"));
        QCOMPARE(janela().DirectoryListBox1->currentItem()->text().trimmed(), QStringLiteral("Backup"));

        janela().DirectoryListBox1->setFocus();
        // The last row is "antigos", as just checked, so Enter goes down into it.
        janela().DirectoryListBox1->setCurrentRow(janela().DirectoryListBox1->count() - 1);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(janela().PastaAtual(), pastaBackup() + "/antigos");
        QCOMPARE(Itens(janela().Lista), QStringList{"e.Fbk"});

        QStringList lugares;
        for (int i = 0; i < janela().DriveComboBox1->count(); ++i)
            lugares << janela().DriveComboBox1->itemData(i).toString();
        // The first three places have a fixed order. Volumes are looked up anywhere in the list,
        // because one mounted at "/" or at home is already among those three.
        QCOMPARE(lugares.mid(0, 3), (QStringList{pastaBackup(), QDir::homePath(), "/"}));
        for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
            if (volume.isValid() && volume.isReady())
                QVERIFY2(lugares.contains(volume.rootPath()), qPrintable(volume.rootPath()));
        janela().DriveComboBox1->setCurrentIndex(2);
        // setCurrentIndex alone does not emit `activated`, which stands for a choice by the user,
        // so the signal is sent by hand. Index 2 is the root.
        emit janela().DriveComboBox1->activated(2);
        QCOMPARE(janela().PastaAtual(), QStringLiteral("/"));
        QCOMPARE(Itens(janela().DirectoryListBox1).first(), QStringLiteral("/"));
    }

    void placesListEachFolderOnce()
    {
        // Of the three volumes, "/" and "/home/ana" are already there as root and home and are not
        // repeated under their volume names; only the pen drive is added, which makes four places.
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
        // A port after the slash and capital letters must not hide that the host is this machine.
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
        // Written before the main window is built on that folder, so the connection settings are
        // there for it to find.
        ini::IniFile config(pasta_->file("Config.dat"));
        config.WriteString("BASE", "IP", Estado().ServidorIP);
        config.WriteString("BASE", "TABELA", db_->path());
        config.WriteString("BASE", "SENHA_BANCO", Estado().SenhaBanco);
        TForm1 form(pasta_->path());
        // Closed after the form is built, so the menu item finds no connection when it is
        // triggered.
        if (!conectado)
            DADOS->Base.close();

        auto* item = testsupport::control<QAction>(&form, "BackupeRestore1");
        QCOMPARE(item->text(), QStringLiteral("&Backup e Restore"));
        const QList<QAction*> manutencao = form.menuBar()->actions().at(1)->menu()->actions();
        const qsizetype posicao = manutencao.indexOf(item);
        // More than 0 says both that the item is in the menu (indexOf gives -1 otherwise) and that
        // an item stands before it to be compared.
        QVERIFY(posicao > 0);
        QCOMPARE(manutencao.at(posicao - 1)->objectName(), QStringLiteral("CriarTabelas1"));

        sys::ScriptedResponder responder;
        QString vista;
        // Set before trigger(), which returns only when the window it opens has closed; Esc closes
        // either one.
        testsupport::whenModal([&](QWidget* modal) {
            vista = modal->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        item->trigger();
        QCOMPARE(vista, aberta);
        QCOMPARE(responder.texts(), mensagens);
    }
};

// Supplies main with a QApplication, which the widgets need. The class is declared in a .cpp, so
// its moc output has to be included after it.
QTEST_MAIN(TestBackupRestore)
#include "tst_backup_restore.moc"
