// The entry screen while the server goes away and comes back, and while another
// connection holds the row being stored.

#include "data/DataModule.h"
#include "editing/Tela_Cadastro.h"
#include "sys/Dialogs.h"
#include "testsupport/Connection.h"
#include "testsupport/LinkRelay.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

using navegadorteste::escolher;

namespace {



// Insert, then the code and the name, as the user types them.
void novoRegistro(const QString& codigo, const QString& nome)
{
    // Each key goes to whatever control has the focus, so the order matters: Return moves from the
    // code to the name. The record is still unsaved when this returns; the caller presses F2 to
    // store it.
    testsupport::pressKey(Qt::Key_Insert);
    testsupport::typeIntoFocus(codigo);
    testsupport::pressKey(Qt::Key_Return);
    testsupport::typeIntoFocus(nome);
}

} // namespace

// Each test has its own database, program and relay. init() points the program at the relay's
// port, so down() and up() cut and restore its path to the server without stopping the server
// itself.
class TestFalhasServidor : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    navegadorteste::Programa programa_;
    std::unique_ptr<testsupport::LinkRelay> link_;

    // The browser on T, connected through the relay, and `passos` run on its entry screen.
    void noCadastro(const std::function<void(TFormCad&)>& passos)
    {
        // The handler is registered before the click, because the click is what opens the modal
        // window and `passos` has to run while that window is up. Results the test needs later are
        // copied out through captured variables.
        programa_.abrir();
        escolher(programa_.form().Tabela, QStringLiteral("T"));
        testsupport::whenModal([&](QWidget* janela) {
            auto* cadastro = qobject_cast<TFormCad*>(janela);
            // If the window is not the entry screen or never becomes active, `passos` is skipped.
            // The captured results then stay empty and the comparisons in the test fail.
            if (cadastro && QTest::qWaitForWindowActive(cadastro))
                passos(*cadastro);
            // A record left in insertion or edit, as after a refused F2, is cancelled first, so
            // that closing the window meets no open edit.
            if (DADOS->TABELA.State() != dataset::DataSetState::Browse)
                DADOS->TABELA.Cancel();
            janela->close();
        });
        QTest::mouseClick(programa_.form().btCad, Qt::LeftButton);
    }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
        // The relay listens on a port of its own and passes traffic to the server's 3050.
        // ServidorIP is set after preparar(), so nothing preparar() writes there can replace the
        // relay's address.
        link_ = std::make_unique<testsupport::LinkRelay>(testsupport::serverLogin().host, 3050);
        Estado().ServidorIP = QStringLiteral("localhost/%1").arg(link_->port());
        db_->exec(QStringLiteral("CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))"));
    }
    void cleanup()
    {
        // The program ends first, while the relay its connection runs through still exists.
        programa_.encerrar();
        link_.reset();
    }

    void registroDigitadoEnquantoOServidorReiniciaEGravadoPeloF2()
    {
        sys::ScriptedResponder responder;
        noCadastro([&](TFormCad&) {
            novoRegistro(QStringLiteral("1"), QStringLiteral("ANA"));
            link_->down();  // the server stops while the record is typed
            link_->up();    // and is back before F2
            testsupport::pressKey(Qt::Key_F2);
        });

        // An empty list means the lost connection was renewed without a message, and the single
        // row shows that the record was stored once, not twice.
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM T")), QStringList({"1|ANA"}));
    }

    void servidorParadoNoF2GuardaORegistroQueVaiQuandoEleVolta()
    {
        sys::ScriptedResponder responder;
        QStringList recusas;
        int pendentes = 0;
        noCadastro([&](TFormCad&) {
            novoRegistro(QStringLiteral("1"), QStringLiteral("ANA"));
            link_->down();
            testsupport::pressKey(Qt::Key_F2);
            // Copied now because clear() empties the list below; after that, texts() speaks only
            // for the time when the server is back.
            recusas = responder.texts();
            pendentes = DADOS->TABELA.ChangeCount();
            responder.clear();
            link_->up();
            // The refused record is still pending here, so this second F2 has two rows to send:
            // 1|ANA and 2|BIA.
            novoRegistro(QStringLiteral("2"), QStringLiteral("BIA"));
            testsupport::pressKey(Qt::Key_F2);
        });

        QCOMPARE(recusas.size(), 1);
        const QString esperado = QString::fromUtf8("Registro não Gravado. Erro: Sem conexão com o servidor de banco de dados: ");
        QVERIFY2(recusas.front().startsWith(esperado)
                     && recusas.front().contains(QStringLiteral("\rUnable to complete network request")),
                 qPrintable(recusas.front()));
        QCOMPARE(pendentes, 1);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM T ORDER BY CODIGO")),
                 QStringList({"1|ANA", "2|BIA"}));
    }

    void registroTravadoPorOutraConexao()
    {
        db_->exec(QStringLiteral("INSERT INTO T VALUES (1, 'ANA')"));
        // This connection must outlive the entry screen: its open transaction is what holds row 1
        // and makes the program's update conflict.
        testsupport::Connection outra(*db_);
        outra.exec(QStringLiteral("UPDATE T SET NOME = 'EVA' WHERE CODIGO = 1"));  // not committed
        sys::ScriptedResponder responder;
        QStringList recusas;
        QString mostrado;
        noCadastro([&](TFormCad& cadastro) {
            auto* nome = testsupport::control<QLineEdit>(&cadastro, "dbNOME");
            // Select all first, so that BIA replaces ANA instead of being added to it.
            nome->setFocus();
            testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
            testsupport::typeIntoFocus(QStringLiteral("BIA"));
            testsupport::pressKey(Qt::Key_F2);
            recusas = responder.texts();
            // Read before noCadastro() cancels the edit, to show that the refusal left the typed
            // text on the screen.
            mostrado = nome->text();
        });

        QCOMPARE(recusas.size(), 1);
        const QString esperado = QString::fromUtf8(
            "Registro não Gravado. Erro: O registro está sendo alterado por outro usuário; tente de novo.\r");
        QVERIFY2(recusas.front().startsWith(esperado), qPrintable(recusas.front()));
        QVERIFY2(recusas.front().contains(QStringLiteral("update conflicts with concurrent update")),
                 qPrintable(recusas.front()));
        QCOMPARE(mostrado, QStringLiteral("BIA"));
    }

    // What the main window's commands ask before they open a window.
    void conexaoPerdidaVoltaNoComandoSeguinte()
    {
        // The query is opened and closed once so that there is a live connection to lose; without
        // it the failure below would be one of connecting for the first time.
        CriarDADOS();
        DADOS->Query.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        DADOS->Query.open();
        DADOS->Query.close();
        link_->down();
        const QString perdida = Falha([] { DADOS->Query.open(); });
        QVERIFY2(perdida.contains(QStringLiteral("Unable to complete network request")), qPrintable(perdida));
        // The failed open must also mark the connection as closed, since the next command relies
        // on that to connect again.
        QVERIFY(!DADOS->Base.connected());
        const QString semServidor = Falha([] { DADOS->Conectado(); });
        link_->up();

        QVERIFY2(semServidor.startsWith(QString::fromUtf8("Sem conexão com o servidor de banco de dados: ")),
                 qPrintable(semServidor));
        QVERIFY(DADOS->Conectado());
        DADOS->Query.open();
        QVERIFY(DADOS->Query.next());
        DADOS->Query.close();
    }

private:
    static QString Falha(const std::function<void()>& acao)
    {
        // Gives the message of a sys::Exception, or an empty text when nothing is thrown, which
        // then fails the caller's check. Other exception types pass through.
        try {
            acao();
        } catch (const sys::Exception& e) {
            return e.message();
        }
        return {};
    }
};

QTEST_MAIN(TestFalhasServidor)
#include "tst_falhas_servidor.moc"
