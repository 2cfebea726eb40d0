#include "testsupport/NavegadorTeste.h"

#include "data/Configurar_Conexao.h"
#include "shell/Traducao.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Processes.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using navegadorteste::escolher;

// Every command by keys alone: the browser's Alt letters that two buttons share, its export
// menu and tab order, the main window's help item; and Qt's own texts in Portuguese.
class TestTeclado : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    navegadorteste::Programa programa_;

    TfrmForm& abrirClientes()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40))"));
        programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA')"));
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        return f;
    }

    static void alt(QWidget& janela, Qt::Key letra)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &janela, letra, Qt::AltModifier);
    }

    static void tecla(Qt::Key tecla) { QTest::keyClick(QApplication::focusWidget(), tecla); }

private slots:
    void initTestCase() { QVERIFY(CarregarTraducaoDoQt(*qApp)); }

    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
    }

    void cleanup()
    {
        programa_.encerrar();
        db_.reset();
    }

    // Qt's answer to a letter two buttons share: each press focuses the next of them.
    void sharedAltLetterMovesTheFocusInTurn_data()
    {
        QTest::addColumn<int>("letra");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("segundo");
        QTest::newRow("Alt+E") << int(Qt::Key_E) << "btE"
                               << "SpeedButton3";
        QTest::newRow("Alt+C") << int(Qt::Key_C) << "btCad"
                               << "btCalc";
        QTest::newRow("Alt+L") << int(Qt::Key_L) << "SpeedButton5"
                               << "btOrdenar";
    }

    void sharedAltLetterMovesTheFocusInTurn()
    {
        QFETCH(int, letra);
        QFETCH(QString, primeiro);
        QFETCH(QString, segundo);
        TfrmForm& f = abrirClientes();
        const QSet<QString> par{primeiro, segundo};
        QStringList focados;
        for (int vez = 0; vez < 3; ++vez) {
            alt(f, Qt::Key(letra));
            QTRY_VERIFY(QApplication::focusWidget() && par.contains(QApplication::focusWidget()->objectName()));
            focados << QApplication::focusWidget()->objectName();
        }
        QVERIFY(focados[0] != focados[1]);
        QCOMPARE(focados[2], focados[0]);
        QVERIFY(!f.Popup->isVisible());  // focusing runs nothing
    }

    // Alt+E, Alt+E reach "&Exportar"; Enter opens its menu and a letter runs an item.
    void exportMenuByKeysAlone()
    {
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        QVERIFY(QDir().mkpath(Estado().CaminhoApp + QStringLiteral("Relatorios")));
        TfrmForm& f = abrirClientes();
        alt(f, Qt::Key_E);
        QCOMPARE(QApplication::focusWidget(), f.btE);
        alt(f, Qt::Key_E);
        QCOMPARE(QApplication::focusWidget(), f.SpeedButton3);
        tecla(Qt::Key_Return);
        QTRY_VERIFY(f.Popup->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), f.Popup);
        QTest::keyClick(f.Popup, Qt::Key_H);  // "Exportar para &Html"
        QTRY_COMPARE(abertos.paths(), QStringList{Estado().CaminhoApp + QStringLiteral("Relatorios/CLIENTES.html")});
        QVERIFY(!f.Popup->isVisible());
        QCOMPARE(responder.texts(), QStringList());
    }

    // Enter or Space runs the focused button: the entry screen, the cleared filter.
    void enterOrSpaceRunsTheFocusedButton()
    {
        TfrmForm& f = abrirClientes();
        f.btCad->setFocus(Qt::ShortcutFocusReason);
        QString aberta;
        testsupport::whenModal([&aberta](QWidget* janela) {
            aberta = janela->objectName();
            janela->close();
        });
        QTest::keyClick(f.btCad, Qt::Key_Enter);
        QCOMPARE(aberta, QStringLiteral("FormCad"));

        f.activateWindow();  // without a window manager nothing gives it back
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.LFiltro->addItem(QStringLiteral("Campo: NOME igual \"ANA\" \""));
        f.SpeedButton5->setFocus(Qt::ShortcutFocusReason);
        QTest::keyClick(f.SpeedButton5, Qt::Key_Space);
        QTRY_COMPARE(f.LFiltro->count(), 0);
    }

    // Tab goes through the browser's controls as they are seen: the top row, the filter,
    // the ordering, the grid.
    void browserTabOrderIsTheVisualOrder()
    {
        TfrmForm& f = abrirClientes();
        const QWidget* ordem[] = {f.Tabela,       f.SpeedButton1, f.btCad,     f.SpeedButton3, f.btCalc,  f.Campo,
                                  f.Comboopcao,   f.Filtro1,      f.Filtro2,   f.btE,          f.LFiltro, f.BtFiltro,
                                  f.SpeedButton5, f.OrdCampos,    f.btOrdenar, f.Edit1};
        f.Tabela->setFocus(Qt::TabFocusReason);
        for (const QWidget* esperado : ordem) {
            QCOMPARE(QApplication::focusWidget(), esperado);
            tecla(Qt::Key_Tab);
        }
        QVERIFY(f.isAncestorOf(QApplication::focusWidget()));  // and on into the grid
    }

    // "Arquivo de Ajuda" from the keyboard (Alt+J, A; or F1) asks the desktop to open
    // the help page; a missing page is named in a message instead.
    void helpItemOpensTheHelpPage_data()
    {
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("porF1");
        QTest::newRow("menu") << true << false;
        QTest::newRow("F1") << true << true;
        QTest::newRow("missing") << false << false;
    }

    void helpItemOpensTheHelpPage()
    {
        QFETCH(bool, existe);
        QFETCH(bool, porF1);
        const QString ajuda = Estado().CaminhoApp + QString::fromUtf8(ArquivoAjuda);
        if (existe) {
            QFile pagina(ajuda);
            QVERIFY(pagina.open(QIODevice::WriteOnly));
        }
        {
            // A program already set up: the first showing reconnects and asks nothing.
            ini::IniFile config(Estado().ArquivoConfig());
            config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveIP, Estado().ServidorIP);
            config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveTabela, Estado().CaminhoBanco);
            config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveSenha, Estado().SenhaBanco);
        }
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        CriarDADOS();
        TForm1 principal(QDir(Estado().CaminhoApp).absolutePath());
        responder.clear();  // what the start said about the server is not this test's
        principal.show();
        QVERIFY(QTest::qWaitForWindowActive(&principal));
        QTest::qWait(20);  // the first showing's reconnection
        QCOMPARE(responder.texts(), QStringList());
        if (porF1) {
            QTest::keyClick(&principal, Qt::Key_F1);
        } else {
            QTest::keyClick(&principal, Qt::Key_J, Qt::AltModifier);
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
        }
        if (existe) {
            QTRY_COMPARE(abertos.paths(), QStringList{ajuda});
        } else {
            QTRY_COMPARE(responder.texts(),
                         QStringList{QString::fromUtf8("O arquivo de ajuda não foi encontrado: ") + ajuda});
            QVERIFY(abertos.paths().isEmpty());
        }
    }

    // Qt's own file chooser speaks Portuguese, whatever the environment's language (the
    // tests run under LC_ALL=C.UTF-8).
    void connectionFileChooserInPortuguese()
    {
        CriarDADOS();
        TfrmConexao conexao(nullptr);
        conexao.show();
        QVERIFY(QTest::qWaitForWindowActive(&conexao));
        QStringList textos;
        testsupport::whenModal([&textos](QWidget* janela) {
            auto* escolha = qobject_cast<QFileDialog*>(janela);
            if (escolha) {
                textos << escolha->labelText(QFileDialog::LookIn).remove(QLatin1Char('&'))
                       << escolha->labelText(QFileDialog::FileName).remove(QLatin1Char('&'));
                const auto* botoes = escolha->findChild<QDialogButtonBox*>();
                textos << botoes->button(QDialogButtonBox::Open)->text().remove(QLatin1Char('&'))
                       << botoes->button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
            }
            janela->close();
        });
        conexao.SpeedButton1->click();
        QCOMPARE(textos, QStringList({"Procurar em:", "Nome do arquivo:", "Abrir", "Cancelar"}));
    }
};

QTEST_MAIN(TestTeclado)
#include "tst_teclado.moc"
