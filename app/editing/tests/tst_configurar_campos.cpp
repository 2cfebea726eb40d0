/*
 * Drives the field settings dialog through the real browser window and checks three things: what
 * the dialog shows, the exact bytes it leaves in Config.dat, and what the browser makes of them.
 * Each test starts on a fresh database; abrir creates and opens a table, and noDialogo opens the
 * modal dialog, runs the test's steps inside it and closes it. Checks on the file and the browser
 * follow noDialogo, because the browser reads the table again after the dialog is gone.
 * ScriptedResponder collects the messages shown meanwhile, so their number and order are checked
 * too.
 */
#include "base/Estado.h"
#include "dataset/Field.h"
#include "dbctrls/DBGrid.h"
#include "editing/Configurar_Campos.h"
#include "ini/IniFile.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <functional>

using navegadorteste::escolher;

namespace {

// The column order is part of the tests: the keyboard cases count on the neighbours of NASC, and
// the grid check on SALDO being the second column. PECAS stands for a type that gets no type word.
const QString Colunas = QStringLiteral(
    "CREATE TABLE %1 (NOME VARCHAR(30), SALDO DECIMAL(18,2), NASC DATE, OBS BLOB SUB_TYPE TEXT, CODIGO INTEGER, "
    "MEDIDA DOUBLE PRECISION, PECAS SMALLINT)");
const QString Salvo = QString::fromUtf8("Configuração Salva com Sucesso");
const QString SemCampo = QStringLiteral("Selecione um Campo da Lista Primeiro");

QStringList Itens(const QComboBox* lista)
{
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->itemText(i);
    return itens;
}

// Raw bytes, so that line ends and the one-byte encoding are compared as well. A file that cannot
// be opened gives an empty array, the same as an empty file.
QByteArray Conteudo()
{
    QFile arquivo(Estado().ArquivoConfig());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Opens the file anew on each call, so the value is what the file holds at that moment, not what
// the dialog or browser remembers.
QString Lido(const QString& tabela, const QString& chave)
{
    return ini::IniFile(Estado().ArquivoConfig()).ReadString(tabela, chave);
}

} // namespace

// The field settings dialog behind the browser's "&Formatar Campos": its lists per
// type word, what each save writes into Config.dat, and the browser reading it back.
class TestConfigurarCampos : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_ and therefore destroyed before it, as it works on that database.
    navegadorteste::Programa programa_;

    // The table is created and filled before the browser opens, so that it can be chosen there.
    // Its single row has SALDO 10.5, from which the "R$ 10,50" of later checks comes.
    TfrmForm& abrir(const QString& tabela = QStringLiteral("CLIENTES"))
    {
        programa_.db().exec(Colunas.arg(tabela));
        programa_.db().exec(QStringLiteral("INSERT INTO %1 VALUES ('ANA', 10.5, '2024-03-05', NULL, 1, 2.5, 3)").arg(tabela));
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, tabela);
        return f;
    }

    // Opens the dialog from the browser's button, runs `passos` in it and closes it
    // with Esc, as the user does.
    void noDialogo(TfrmForm& f, const std::function<void(TfrmConfigurar&)>& passos)
    {
        // Stays false if no dialog, or a window of another type, appears; the check after the
        // click then reports it.
        bool aberto = false;
        // Has to be set up before the click: the dialog is modal, so mouseClick does not return
        // until it has closed, and `passos` runs in between.
        testsupport::whenModal([&](QWidget* janela) {
            auto* dialogo = qobject_cast<TfrmConfigurar*>(janela);
            aberto = dialogo != nullptr;
            if (dialogo)
                passos(*dialogo);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // If Esc did not close the window, this does; otherwise the modal loop would go on and
            // the test would hang.
            if (janela->isVisible())
                janela->close();
        });
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        // A failed check returns from this helper alone. The calling test goes on to its next
        // line, though it is already marked as failed.
        QVERIFY(aberto);
    }

    // Picks the column with a real mouse click, so the dialog's own signals fire as they do for a
    // user. The click goes to the viewport because visualItemRect is given in its coordinates.
    static void selecionar(TfrmConfigurar& d, const QString& campo)
    {
        const QList<QListWidgetItem*> achados = d.Lista->findItems(campo, Qt::MatchExactly);
        QVERIFY2(achados.size() == 1, qPrintable(campo));
        QTest::mouseClick(d.Lista->viewport(), Qt::LeftButton, {}, d.Lista->visualItemRect(achados.first()).center());
    }

private slots:
    // Qt Test runs init and cleanup around every test function and around each data row, so no row
    // sees the Config.dat or tables of the one before.
    void init() { TABLARO_FRESH_DATABASE(db_); programa_.preparar(db_); }
    void cleanup() { programa_.encerrar(); }

    void opensOnTheTableWithItsColumns()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [](TfrmConfigurar& d) {
            QCOMPARE(d.LTabela->text(), QStringLiteral("CLIENTES"));
            QCOMPARE(d.PageControl1->currentWidget(), d.TabSheet1);
            QCOMPARE(d.PageControl1->tabText(0), QStringLiteral("Formatar Campos"));
            QCOMPARE(d.PageControl1->tabText(1), QStringLiteral("Criar Formulas"));
            QCOMPARE(d.PageControl1->widget(1), d.Formulas);
            QStringList campos;
            for (int i = 0; i < d.Lista->count(); ++i)
                campos << d.Lista->item(i)->text();
            QCOMPARE(campos, QStringList({"NOME", "SALDO", "NASC", "OBS", "CODIGO", "MEDIDA", "PECAS"}));
            QCOMPARE(Itens(d.ComboFormulas), QStringList({"VALIDAR CPF E CNPJ", "CALCULAR",
                                                          QString::fromUtf8("AUTO NUMERÁVEL"), "DATA DO DIA"}));
            // No rule is preselected. This matters because saving in that state removes the
            // column's rule, as rulesAreWrittenReplacedAndRemoved shows.
            QCOMPARE(d.ComboFormulas->currentIndex(), -1);
            QCOMPARE(d.SpeedButton1->text(), QString::fromUtf8("&Gravar Configuração para Este Campo"));
            QCOMPARE(d.SpeedButton2->text(), QString::fromUtf8("&Gravar Fórmula"));
        });
        QVERIFY(!QApplication::activeModalWidget());  // Esc closed it
        // An empty list means that opening and closing the dialog raised no message.
        QCOMPARE(responder.texts(), QStringList());
    }

    // `mascaras` and `exemplos` run in parallel: entry i of one belongs to entry i of the other,
    // so a mask added to one list needs its example at the same place in the other.
    void masksOfferedPerTypeWord_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<QStringList>("mascaras");
        QTest::addColumn<QStringList>("exemplos");
        QTest::newRow("TEXTO") << "NOME" << "TEXTO"
                               << QStringList{"(00) 0000-0000", "(0000) 0000-0000", "(00)0000-0000", "(0000)0000-0000",
                                              "00.000-000", "000.000.000-00", "00.000.000/0000-00"}
                               << QStringList{"(44) 1234-5678", "(0044) 1234-5678", "(44)1234-5678", "(0044)1234-5678",
                                              "12.345-678", "123.456.789-11", "12.345.678/9123-45"};
        QTest::newRow("VALOR") << "SALDO" << "VALOR" << QStringList{"R$ ###,##0.00"} << QStringList{"R$ 1.000,00"};
        QTest::newRow("DATA") << "NASC" << "DATA" << QStringList{"00/00/00", "00/00/0000"}
                              << QStringList{"01/01/09", "01/01/2009"};
        // Two empty lists mean that the combo must be empty; the loop over the examples then has
        // nothing to do.
        QTest::newRow("MEMORANDO") << "OBS" << "MEMORANDO" << QStringList{} << QStringList{};
        // No mask can be stored in these: none is offered, whatever was offered before.
        QTest::newRow("INTEIRO") << "CODIGO" << "INTEIRO" << QStringList{} << QStringList{};
        QTest::newRow("NUMERO") << "MEDIDA" << "NUMERO" << QStringList{} << QStringList{};
        QTest::newRow("no type word") << "PECAS" << "" << QStringList{} << QStringList{};
    }

    void masksOfferedPerTypeWord()
    {
        QFETCH(QString, campo);
        QFETCH(QString, palavra);
        QFETCH(QStringList, mascaras);
        QFETCH(QStringList, exemplos);
        TfrmForm& f = abrir();
        noDialogo(f, [&](TfrmConfigurar& d) {
            selecionar(d, QStringLiteral("NOME"));  // a TEXTO column first: its list must not stay
            // Fills the example box, so that the later check for an empty one proves it was
            // cleared and not just never filled.
            escolher(d.ComboMask, QStringLiteral("(00) 0000-0000"));
            // In the TEXTO row this is NOME again: a second click on the same column has to drop
            // the chosen mask as well.
            selecionar(d, campo);
            QCOMPARE(d.edTipo->text(), palavra);
            QCOMPARE(Itens(d.ComboMask), mascaras);
            QCOMPARE(d.ComboMask->currentIndex(), -1);
            QCOMPARE(d.edExemplo->text(), QString());
            // Chooses the masks one after another; "00.000-000", for instance, has to show
            // "12.345-678".
            for (int i = 0; i < mascaras.size(); ++i) {
                escolher(d.ComboMask, mascaras[i]);
                QCOMPARE(d.edExemplo->text(), exemplos[i]);
            }
        });
    }

    void savesTheMaskAndTheBrowserAppliesItAtOnce()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        // An ordering is set first so that its disappearance can show the table was read again.
        escolher(f.OrdCampos, QStringLiteral("NOME"));
        noDialogo(f, [](TfrmConfigurar& d) {
            selecionar(d, QStringLiteral("NOME"));
            escolher(d.ComboMask, QStringLiteral("000.000.000-00"));
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            // Two columns are saved in one visit, which shows that the dialog stays open after a
            // save and puts the second key under the same section.
            selecionar(d, QStringLiteral("SALDO"));
            escolher(d.ComboMask, QStringLiteral("R$ ###,##0.00"));
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        QCOMPARE(responder.texts(), QStringList({Salvo, Salvo}));
        // Compares the whole file: one section, the keys in the order they were saved, CRLF after
        // each line, and nothing else.
        QCOMPARE(Conteudo(), QByteArray("[CLIENTES]\r\nNOME=000.000.000-00\r\nSALDO=R$ ###,##0.00\r\n"));
        // The table was read again: the ordering is gone, the settings are on.
        QCOMPARE(f.Edit1->text(), QString());
        QCOMPARE(DADOS->TABELA.FieldByName(QStringLiteral("NOME")).EditMask(), QStringLiteral("000.000.000-00"));
        // The money mask does not become an edit mask: it switches the field to currency, and
        // EditMask stays empty.
        QVERIFY(DADOS->TABELA.FieldByName(QStringLiteral("SALDO")).Currency());
        QCOMPARE(DADOS->TABELA.FieldByName(QStringLiteral("SALDO")).EditMask(), QString());
        // Row 0, column 1 is SALDO of the single record: 10.5 is shown as "R$ 10,50".
        QCOMPARE(f.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("R$ 10,50"));
    }

    void dateMasks_data()
    {
        QTest::addColumn<QString>("escolha");
        QTest::addColumn<QString>("gravada");
        QTest::newRow("two-digit year") << "00/00/00" << "00/00/00";
        QTest::newRow("four-digit year") << "00/00/0000" << "00/00/0000";
        // An empty `escolha` leaves the combo untouched. A DATA column then gets the four-digit
        // mask, whereas the other types tested without a choice store an empty value.
        QTest::newRow("no choice") << "" << "00/00/0000";
    }

    void dateMasks()
    {
        QFETCH(QString, escolha);
        QFETCH(QString, gravada);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [&](TfrmConfigurar& d) {
            selecionar(d, QStringLiteral("NASC"));
            if (!escolha.isEmpty())
                escolher(d.ComboMask, escolha);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        // The mask is looked up twice: in the file, and in the field of the table the browser has
        // open after the dialog.
        QCOMPARE(Lido(QStringLiteral("CLIENTES"), QStringLiteral("NASC")), gravada);
        QCOMPARE(DADOS->TABELA.FieldByName(QStringLiteral("NASC")).EditMask(), gravada);
    }

    // The column chosen by the keyboard is the one whose type and masks are shown and
    // saved: after NASC (DATA) nothing of a date mask reaches the next column.
    void theColumnChosenByAnyMeansDrivesTheMasks_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<int>("mascaras");
        // NASC is third of seven columns, so Up lands on SALDO and Down on OBS; Home and End reach
        // NOME and PECAS. `mascaras` here is the number of masks offered, not the masks
        // themselves.
        QTest::newRow("Up") << int(Qt::Key_Up) << ""
                            << "SALDO"
                            << "VALOR" << 1;
        QTest::newRow("Down") << int(Qt::Key_Down) << ""
                              << "OBS"
                              << "MEMORANDO" << 0;
        QTest::newRow("Home") << int(Qt::Key_Home) << ""
                              << "NOME"
                              << "TEXTO" << 7;
        QTest::newRow("End") << int(Qt::Key_End) << ""
                             << "PECAS"
                             << "" << 0;
        // CODIGO is the one column beginning with C, so the list's search by typed letter has a
        // single possible result.
        QTest::newRow("first letter") << int(Qt::Key_C) << "C"
                                      << "CODIGO"
                                      << "INTEIRO" << 0;
    }

    void theColumnChosenByAnyMeansDrivesTheMasks()
    {
        QFETCH(int, tecla);
        QFETCH(QString, texto);
        QFETCH(QString, campo);
        QFETCH(QString, palavra);
        QFETCH(int, mascaras);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [&](TfrmConfigurar& d) {
            // Starting from a DATA column is the point: it is the type that has a default mask,
            // which would show up in the file if it were carried over.
            selecionar(d, QStringLiteral("NASC"));
            QCOMPARE(d.edTipo->text(), QStringLiteral("DATA"));
            // Sent to the list itself with its text given, since the list's search by letter goes
            // by the text of the event and not by the key code.
            QTest::sendKeyEvent(QTest::Click, d.Lista, Qt::Key(tecla), texto, Qt::NoModifier);
            QCOMPARE(d.Lista->currentItem()->text(), campo);
            QCOMPARE(d.edTipo->text(), palavra);
            QCOMPARE(d.ComboMask->count(), mascaras);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        QCOMPARE(responder.texts(), QStringList{Salvo});
        // The value is empty for each of the columns reached. After Up the file reads [CLIENTES]
        // and SALDO= with nothing behind it, not the date default.
        QCOMPARE(Conteudo(), QByteArray("[CLIENTES]\r\n") + campo.toLatin1() + QByteArray("=\r\n"));
    }

    void aMaskSavedWithoutAChoiceIsEmpty_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::newRow("TEXTO") << "NOME";
        QTest::newRow("MEMORANDO") << "OBS";
        QTest::newRow("INTEIRO") << "CODIGO";
    }

    void aMaskSavedWithoutAChoiceIsEmpty()
    {
        QFETCH(QString, campo);
        // A mask is already stored before the dialog opens, so the test shows that a save without
        // a choice overwrites the old value and does not leave it standing.
        programa_.configurar(QStringLiteral("CLIENTES"), {campo + QStringLiteral("=(00) 0000-0000")});
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [&](TfrmConfigurar& d) {
            selecionar(d, campo);
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        // The key stays with an empty value; it is not removed from the section.
        QCOMPARE(Conteudo(), QByteArray("[CLIENTES]\r\n") + campo.toLatin1() + QByteArray("=\r\n"));
        QCOMPARE(DADOS->TABELA.FieldByName(campo).EditMask(), QString());
    }

    void rulesAreWrittenReplacedAndRemoved()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [](TfrmConfigurar& d) {
            d.PageControl1->setCurrentWidget(d.Formulas);
            // The column list serves both pages, so a column can be picked while the formulas page
            // is in front.
            selecionar(d, QStringLiteral("CODIGO"));
            escolher(d.ComboFormulas, QString::fromUtf8("AUTO NUMERÁVEL"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
            selecionar(d, QStringLiteral("SALDO"));  // the rule chosen stays chosen
            QCOMPARE(d.ComboFormulas->currentText(), QString::fromUtf8("AUTO NUMERÁVEL"));
            // SALDO is saved twice in a row, first with this rule and then with CALCULAR. The
            // second save has to replace the first.
            escolher(d.ComboFormulas, QStringLiteral("DATA DO DIA"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
            escolher(d.ComboFormulas, QStringLiteral("CALCULAR"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        });
        // Rules are stored under the column name with an F in front, which keeps them apart from
        // the mask of the same column. The accented letter is the single byte C1, not UTF-8, and
        // there is one FSALDO line in spite of two saves.
        QCOMPARE(Conteudo(), QByteArray("[CLIENTES]\r\nFCODIGO=AUTO NUMER\xC1VEL\r\nFSALDO=CALCULAR\r\n"));
        QVERIFY(Navegador().TemAutoNumero && Navegador().CampoAutoNumero == QLatin1String("CODIGO"));
        // TemDataDoDia is false because the replaced rule must leave no trace in the browser
        // either.
        QVERIFY(Navegador().TemCalculo && !Navegador().TemDataDoDia);
        // The calculated column gets a panel with its total, here the 10.5 of the single row.
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("   SALDO R$ 10,50 "));

        noDialogo(f, [](TfrmConfigurar& d) {  // a new dialog has no rule chosen: saving removes it
            d.PageControl1->setCurrentWidget(d.Formulas);
            selecionar(d, QStringLiteral("SALDO"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        });
        QCOMPARE(Lido(QStringLiteral("CLIENTES"), QStringLiteral("FSALDO")), QString());
        QVERIFY(!Navegador().TemCalculo);
        QCOMPARE(f.Painel[1]->text(), QString());
        // Three saves in the first dialog and one in the second: removing a rule is confirmed with
        // the same message as writing one.
        QCOMPARE(responder.texts(), QStringList({Salvo, Salvo, Salvo, Salvo}));
    }

    void connectionKeysOfATableBaseAreRefused()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE BASE (IP VARCHAR(20), FONE VARCHAR(20))"));
        // Writes the connection settings, which live in the section BASE. A table of that name
        // shares the section, and its column IP would share the key that holds the server address.
        Configuracao::GravarConexao(Estado(), QStringLiteral("NAO"), QStringLiteral("localhost"), Estado().CaminhoBanco);
        // Taken before the dialog opens, so that the file can be compared byte for byte after the
        // refusal.
        const QByteArray antes = Conteudo();
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("BASE"));
        noDialogo(f, [](TfrmConfigurar& d) {
            selecionar(d, QStringLiteral("IP"));
            escolher(d.ComboMask, QStringLiteral("00.000-000"));
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        });
        QCOMPARE(Conteudo(), antes);
        // One message in all: the error stands in place of the success message, and its text has
        // to name BASE.
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().first().contains(QStringLiteral("BASE")), qPrintable(responder.texts().first()));
        QCOMPARE(responder.records().front().icon, sys::DialogIcon::Error);
        QCOMPARE(Lido(QStringLiteral("BASE"), QStringLiteral("IP")), QStringLiteral("localhost"));
    }

    void nothingIsWrittenWithoutAColumn()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        noDialogo(f, [](TfrmConfigurar& d) {
            // Neither a column nor a mask is chosen at this point; the second attempt below has a
            // rule chosen and lacks just the column.
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            d.PageControl1->setCurrentWidget(d.Formulas);
            escolher(d.ComboFormulas, QStringLiteral("CALCULAR"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        });
        QCOMPARE(responder.texts(), QStringList({SemCampo, SemCampo}));
        // Looks for the file itself, because Conteudo would return the same empty array for a
        // missing file and for an empty one.
        QVERIFY(!QFile::exists(Estado().ArquivoConfig()));
    }

    void anUnwritableConfigDatShowsTheReason()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrir();
        // A program folder below a plain file: no user, root included, can write there.
        const QString bloqueio = Estado().CaminhoApp + QStringLiteral("arquivo");
        QFile arquivo(bloqueio);
        // Opening for writing creates the plain file that is then used as if it were a folder.
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        // Changed after abrir, so the browser still opens with a usable folder. The closing slash
        // is needed because file names are appended directly to CaminhoApp, as in the line that
        // builds bloqueio.
        Estado().CaminhoApp = bloqueio + QLatin1Char('/');
        noDialogo(f, [](TfrmConfigurar& d) {
            d.PageControl1->setCurrentWidget(d.Formulas);
            selecionar(d, QStringLiteral("NOME"));
            escolher(d.ComboFormulas, QStringLiteral("CALCULAR"));
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        });
        QCOMPARE(responder.texts().size(), 1);
        // Checks the beginning alone, since the path that follows differs from run to run.
        QVERIFY2(responder.texts().first().startsWith(QString::fromUtf8("Não foi possível gravar o arquivo ")),
                 qPrintable(responder.texts().first()));
        QCOMPARE(responder.records().front().icon, sys::DialogIcon::Error);
    }

    // The table exists but is not chosen. The button is clicked directly and not through
    // noDialogo, which would report a failure when no dialog opens.
    void formatarCamposNeedsATable()
    {
        sys::ScriptedResponder responder;
        programa_.db().exec(Colunas.arg(QStringLiteral("CLIENTES")));
        TfrmForm& f = programa_.abrir();
        QTest::mouseClick(f.SpeedButton1, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"selecione uma Tabela Primeiro"});
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include has to follow the
// class, as Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestConfigurarCampos)
#include "tst_configurar_campos.moc"
