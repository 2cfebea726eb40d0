/*
 * Triggers the export actions of the browser's menu and reads back what they leave behind: files
 * in the Relatorios folder, the clipboard, the dialogs shown and the paths asked to be opened.
 * Before each test init prepares the program and makes the folder, then the test creates its
 * table, opens the form and picks it. OpenRequests and ScriptedResponder are set up before an
 * action is triggered, so that they catch its requests. Many tests also check that the shared
 * DADOS->TABELA is back on its record with its controls enabled, since an export walks through the
 * rows.
 */
#include "base/MensagensServidor.h"
#include "common/ProgressoAdiado.h"
#include "common/ProgressoExportacao.h"
#include "dataset/Field.h"
#include "dbctrls/DBGrid.h"
#include "sys/Dialogs.h"
#include "sys/Guard.h"
#include "sys/Processes.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolButton>
#include <QtTest>

using navegadorteste::escolher;

namespace {

// One column for each kind of value the reports treat differently: integer, plain text, digits
// with a mask, date, money and timestamp. Kept apart from the rows so that some tests can export
// an empty table.
const QString Clientes = QStringLiteral(
    "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), CPF VARCHAR(18), NASC DATE, SALDO DECIMAL(18,2), "
    "VISTO TIMESTAMP)");
// Row 1 has every value and an accent, row 2 has markup characters and nulls from CPF on, and row
// 3 has a negative amount and the longest CPF text.
const QString LinhasClientes = QString::fromUtf8(
    "EXECUTE BLOCK AS BEGIN "
    "INSERT INTO CLIENTES VALUES (1, 'JOÃO', '012.345.678-90', '2024-03-05', 1234.5, '2024-03-05 14:05:09'); "
    "INSERT INTO CLIENTES VALUES (2, 'ANA <&>', NULL, NULL, NULL, NULL); "
    "INSERT INTO CLIENTES VALUES (3, 'BIA', '98.765.432/0001-10', '2023-12-31', -7, NULL); "
    "END");

// Returns the raw bytes, so that encodings and line ends can be compared exactly. A file that
// cannot be opened gives an empty array, the same as an empty file.
QByteArray Conteudo(const QString& arquivo)
{
    QFile lido(arquivo);
    return lido.open(QIODevice::ReadOnly) ? lido.readAll() : QByteArray();
}

// One part of a spreadsheet file, as unzip gives it.
QString ParteDaPlanilha(const QString& arquivo, const QString& parte)
{
    // Needs the unzip command on the machine. With -p it writes the part to standard output, so
    // nothing is unpacked to disk.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), arquivo, parte});
    // Covers a command that could not be started or took over 30 seconds as well as one that
    // failed; the caller sees an empty text in each case.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// The widths of a sheet's columns, as its <col> elements give them (1-based columns).
QMap<int, double> LargurasDaFolha(const QString& folha)
{
    QMap<int, double> larguras;
    // The \1 asks for max to equal min, so an element that spans several columns is skipped and
    // the count checked by the caller comes out short. For example, min="2" max="2" width="40.5"
    // gives column 2 the width 40.5.
    static const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"\\1\" width=\"([\\d.]+)\""));
    for (const QRegularExpressionMatch& m : col.globalMatch(folha))
        larguras.insert(m.captured(1).toInt(), m.captured(2).toDouble());
    return larguras;
}

} // namespace

// The browser's "&Exportar": its menu, the reports it writes and opens, the clipboard
// copy, and what stays as it was when a report cannot be written.
class TestExportacao : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Holds the form under test; init prepares it with db_ and cleanup ends it after each test,
    // failed ones included.
    navegadorteste::Programa programa_;

    // For tests that need rows. Those that want an empty table or no table picked run the same
    // steps by hand.
    TfrmForm& abrirClientes()
    {
        programa_.db().exec(Clientes);
        programa_.db().exec(LinhasClientes);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        return f;
    }

    // The path a report of CLIENTES is expected at. The text is joined without adding a slash, so
    // CaminhoApp has to end in one.
    QString Relatorio(const QString& extensao) const
    {
        return Estado().CaminhoApp + QStringLiteral("Relatorios/CLIENTES.") + extensao;
    }

    // Finds an action by its object name, so a test can trigger it without opening the menu. These
    // names do not always match the visible texts: Imprimir1 is the HTML export.
    static QAction* Item(TfrmForm& f, const QString& nome) { return testsupport::control<QAction>(&f, nome); }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
        // Made again before each test, because one test removes the folder. Calling mkpath on an
        // existing folder succeeds.
        QDir().mkpath(Estado().CaminhoApp + QStringLiteral("Relatorios"));  // as the main window does at start
    }
    void cleanup() { programa_.encerrar(); }

    void exportButtonNeedsATableThenOpensTheMenu()
    {
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        programa_.db().exec(Clientes);
        TfrmForm& f = programa_.abrir();
        QCOMPARE(f.SpeedButton3->text(), QStringLiteral("&Exportar"));
        // The first click comes with no table picked: it gives a message and the menu stays
        // closed.
        QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Selecione Primeiro uma Tabela"});
        QVERIFY(!f.Popup->isVisible());

        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
        // Showing the menu may take a few turns of the event loop, so the check is repeated until
        // it holds or times out.
        QTRY_VERIFY(f.Popup->isVisible());
        QStringList itens;
        for (const QAction* item : f.Popup->actions())
            itens << item->text();
        // Each item carries its own Alt letter.
        QCOMPARE(
            itens,
            QStringList({"Exportar para &Html", "Exportar para &Excel", "Exportar para &Word", "Exportar para &TXT",
                         QString::fromUtf8("&Copiar para Área de Transferência"), "Exportar para Excel (&XLSX)"}));
        // The menu's top left corner meets the button's bottom left one. The popup is a window of
        // its own, so the button's point is turned into screen coordinates.
        QCOMPARE(f.Popup->pos(), f.SpeedButton3->mapToGlobal(QPoint(0, f.SpeedButton3->height())));
        // Down highlights the first item and Return triggers it, so the HTML report proves that
        // the menu works from the keyboard.
        QTest::keyClick(f.Popup, Qt::Key_Down);
        QTest::keyClick(f.Popup, Qt::Key_Return);
        QTRY_COMPARE(abertos.paths(), QStringList{Relatorio(QStringLiteral("html"))});
        QVERIFY(Conteudo(Relatorio(QStringLiteral("html"))).contains("<meta charset=\"windows-1252\">"));
    }

    void htmlReportUnderEachExtension_data()
    {
        // The action's object name and the extension its report gets. The three share one HTML
        // layout, so a single test checks them all.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("extensao");
        QTest::newRow("html") << "Imprimir1" << "html";
        QTest::newRow("xls") << "ExportarparaExcel1" << "xls";
        QTest::newRow("doc") << "ExportarparaWord1" << "doc";
    }

    // Written in the program's code page, accents right, what a spreadsheet reads
    // beside the texts, the timestamp column out, the earlier file replaced, only the
    // ".doc" laid out for a page; the current record stays and the grid comes back.
    void htmlReportUnderEachExtension()
    {
        QFETCH(QString, item);
        QFETCH(QString, extensao);
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        TfrmForm& f = abrirClientes();
        {
            // Leaves an earlier report in place. The inner block closes the file before the export
            // writes to the same path, and the startsWith check below would fail if the new text
            // were appended.
            QFile antigo(Relatorio(extensao));
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("anterior");
        }
        DADOS->TABELA.SetRecNo(2);
        Item(f, item)->trigger();

        QCOMPARE(abertos.paths(), QStringList{Relatorio(extensao)});
        const QByteArray html = Conteudo(Relatorio(extensao));
        QVERIFY(html.startsWith("<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"> <head> "
                                "<meta charset=\"windows-1252\"> "));
        QVERIFY(html.contains("> <title>CLIENTES</title></head>\r\n<body>\r\n"));
        // Both sides are booleans: the page rule must be there for "doc" and absent for "html" and
        // "xls".
        QCOMPARE(html.contains("@page { size: 29.7cm 21cm; margin: 1cm }"), extensao == QLatin1String("doc"));
        // The byte C3 alone is the accented A in windows-1252; UTF-8 would need two bytes. The CPF
        // is marked as text so that its leading zero survives. The date carries 45356, the days
        // from 30 December 1899 to 5 March 2024, and the money carries 1234.50, while both show
        // their Brazilian form.
        QVERIFY(html.contains(
            "<td>JO\xC3O</td>\r\n<td style=\"mso-number-format:'\\@'\" sdnum=\"1033;1046;@\">012.345.678-90</td>\r\n"
            "<td nowrap style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"45356\" sdval=\"45356\" "
            "sdnum=\"1033;1046;DD/MM/AAAA\">"
            "05/03/2024</td>\r\n"
            "<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" x:num=\"1234.50\" "
            "sdval=\"1234.50\" "
            "sdnum=\"1033;1046;R$ #.##0,00;-R$ #.##0,00\">R$ 1.234,50</td>\r\n</tr>"));
        // Markup characters are escaped, and the nulls in CPF, NASC and SALDO each show a dash.
        // The row ends there because VISTO is left out.
        QVERIFY(html.contains("<td>ANA &lt;&amp;&gt;</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n</tr>"));
        QVERIFY(!html.contains("VISTO"));
        QVERIFY(html.endsWith("</table>\r\n</body></html>\r\n"));
        // The export visits every row, so it has to return to the record that was current before.
        QCOMPARE(DADOS->TABELA.RecNo(), 2);
        QVERIFY(!DADOS->TABELA.ControlsDisabled());
        QCOMPARE(responder.records().size(), std::size_t(0));
    }

    void reportWithoutAViewer_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("extensao");
        QTest::newRow("xls") << "ExportarparaExcel1"
                             << "xls";
        QTest::newRow("txt") << "ExportarparaTXT1"
                             << "txt";
        QTest::newRow("xlsx") << "ExportarparaXLSX1"
                              << "xlsx";
    }

    // A desktop with no program for the extension: the report is written and kept, and
    // the message names it.
    void reportWithoutAViewer()
    {
        QFETCH(QString, item);
        QFETCH(QString, extensao);
        sys::ScriptedResponder responder;
        // With false each request to open a file fails, as on a desktop that has no program for
        // it.
        sys::OpenRequests semPrograma(false);
        TfrmForm& f = abrirClientes();
        Item(f, item)->trigger();
        // The request is still made, and its failure is what leads to the message.
        QCOMPARE(semPrograma.paths(), QStringList{Relatorio(extensao)});
        QCOMPARE(responder.records().size(), std::size_t(1));
        // A warning and not an error, because the report itself was written.
        QCOMPARE(responder.records()[0].icon, sys::DialogIcon::Warning);
        QCOMPARE(responder.texts()[0],
                 QString::fromUtf8("Não há neste computador um programa que abra arquivos \".%1\". "
                                   "O relatório foi gravado e está em %2")
                     .arg(extensao, Relatorio(extensao)));
        QVERIFY(QFileInfo(Relatorio(extensao)).size() > 0);
    }

    void textReportIsOpenedOnceWritten()
    {
        sys::OpenRequests abertos;
        TfrmForm& f = abrirClientes();
        DADOS->TABELA.SetRecNo(2);
        Item(f, QStringLiteral("ExportarparaTXT1"))->trigger();
        QCOMPARE(abertos.paths(), QStringList{Relatorio(QStringLiteral("txt"))});
        // UTF-8 with a byte order mark. Each value is followed by one space, nulls too: row 2 ends
        // in five spaces, one after the name and four for its nulls. Numbers carry a decimal comma
        // but no currency sign, and VISTO is included, unlike in the HTML.
        QCOMPARE(Conteudo(Relatorio(QStringLiteral("txt"))),
                 QByteArray("\xEF\xBB\xBF"
                            "CODIGO NOME CPF NASC SALDO VISTO \r\n"
                            "1 JO\xC3\x83O 012.345.678-90 05/03/2024 1234,5 05/03/2024 14:05:09 \r\n"
                            "2 ANA <&>     \r\n"
                            "3 BIA 98.765.432/0001-10 31/12/2023 -7  \r\n"));
        QCOMPARE(DADOS->TABELA.RecNo(), 2);
    }

    void reportFolderMissing_data()
    {
        // One action for each format: HTML, plain text and spreadsheet. The full disk test uses
        // the same rows.
        QTest::addColumn<QString>("item");
        QTest::newRow("html") << "Imprimir1";
        QTest::newRow("txt") << "ExportarparaTXT1";
        QTest::newRow("xlsx") << "ExportarparaXLSX1";
    }

    // The system's reason in the error box, nothing opened, the grid back on its record.
    void reportFolderMissing()
    {
        QFETCH(QString, item);
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        TfrmForm& f = abrirClientes();
        // Removed after the form is open, since init made it. The check matters: if the folder
        // were still there, the export would succeed.
        QVERIFY(QDir(Estado().CaminhoApp + QStringLiteral("Relatorios")).removeRecursively());
        DADOS->TABELA.SetRecNo(3);
        Item(f, item)->trigger();

        QCOMPARE(responder.records().size(), std::size_t(1));
        QCOMPARE(responder.records()[0].icon, sys::DialogIcon::Error);
        // The message has to name the report's path; the extension is left open because it differs
        // by row.
        QVERIFY2(responder.records()[0].text.contains(QStringLiteral("Relatorios/CLIENTES.")),
                 qPrintable(responder.records()[0].text));
        QVERIFY(abertos.paths().isEmpty());
        QCOMPARE(DADOS->TABELA.RecNo(), 3);
        QVERIFY(!DADOS->TABELA.ControlsDisabled());
    }

    void aFullDiskIsSaidInPortuguese_data() { reportFolderMissing_data(); }

    // The folder of the reports on a full disk: the error box says so and what to do,
    // then the file and the system's reason; nothing is opened.
    void aFullDiskIsSaidInPortuguese()
    {
        QFETCH(QString, item);
        const QString relatorios = Estado().CaminhoApp + QStringLiteral("Relatorios");
        // Puts a 64 KiB file system over the folder, so a full disk can be had without filling the
        // real one. Mounting needs root; without it the test is skipped.
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", relatorios}) != 0)
            QSKIP("mounting a small file system needs root");
        // A failed check returns from the function at once, so the unmount is tied to the scope
        // and not placed at the end.
        const auto desmontar = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {relatorios}); });
        {
            QFile enchimento(relatorios + QStringLiteral("/enchimento"));
            QVERIFY(enchimento.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            // Writes 1 KiB at a time until the system takes no more. Unbuffered matters: a
            // buffered write could report success before the data reached the full disk.
            while (enchimento.write(QByteArray(1024, 'x')) > 0) { }
        }
        sys::SetErrorText(MensagensServidor::Explicar);  // as the program does at start
        // The error text is set for the whole program, so it is cleared on leaving, or later tests
        // would see changed messages.
        const auto semTexto = qScopeGuard([] { sys::SetErrorText({}); });
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        TfrmForm& f = abrirClientes();
        Item(f, item)->trigger();

        QCOMPARE(responder.records().size(), std::size_t(1));
        const QString texto = responder.records()[0].text;
        // The advice must come first and the system's own reason last, with the report's path
        // between them.
        QVERIFY2(
            texto.startsWith(QString::fromUtf8("O disco está cheio: libere espaço nele (apague ou mova arquivos que "
                                               "não usa) e tente de novo.\rErro ao gravar "))
                && texto.contains(QStringLiteral("Relatorios/CLIENTES."))
                && texto.endsWith(QStringLiteral("No space left on device")),
            qPrintable(texto));
        QVERIFY(abertos.paths().isEmpty());
    }

    // Every row in the grid's order (ordering and filter honoured), titles first; the
    // current record stays.
    void clipboardHoldsTheShownRows()
    {
        TfrmForm& f = abrirClientes();
        // Leaves rows 1 and 3. By NOME they are BIA and then JOÃO, so record 2 is JOÃO and the
        // copied order is the reverse of the CODIGO order.
        DADOS->TABELA.SetCommandText(QStringLiteral("select * from CLIENTES where CODIGO <> 2"));
        DADOS->TABELA.Refresh();
        DADOS->TABELA.SetIndexFieldNames(QStringLiteral("NOME"));
        DADOS->TABELA.SetRecNo(2);
        Item(f, QStringLiteral("CopiarparareadeTransferncia1"))->trigger();
        // Cells are split by tabs and rows by CR LF, so a null keeps its place: BIA's row ends in
        // a tab with nothing after it.
        QCOMPARE(sys::ClipboardText(),
                 QString::fromUtf8("CODIGO\tNOME\tCPF\tNASC\tSALDO\tVISTO\r\n"
                                   "3\tBIA\t98.765.432/0001-10\t31/12/2023\t-7\t\r\n"
                                   "1\tJOÃO\t012.345.678-90\t05/03/2024\t1234,5\t05/03/2024 14:05:09\r\n"));
        // Beside it, the same cells as a table.
        const QMimeData* copia = QGuiApplication::clipboard()->mimeData();
        // Both forms are offered at once, and the program that pastes picks the one it can use.
        QVERIFY(copia->hasText() && copia->hasHtml());
        const QByteArray html = copia->data(QStringLiteral("text/html"));
        QVERIFY(html.contains("<table>\r\n<tr>\r\n<td>CODIGO</td>\r\n<td>NOME</td>\r\n<td>CPF</td>\r\n<td>NASC</td>\r\n"
                              "<td>SALDO</td>\r\n<td>VISTO</td>\r\n</tr>\r\n<tr>\r\n<td>3</td>\r\n<td>BIA</td>\r\n"));
        // The clipboard's HTML is UTF-8, so the accented letter takes two bytes here and not the
        // single one of the report file.
        QVERIFY(html.contains("<td>JO\xC3\x83O</td>"));
        QVERIFY(html.contains("<td>05/03/2024 14:05:09</td>\r\n</tr>\r\n</table>\r\n</body></html>\r\n"));
        QCOMPARE(DADOS->TABELA.RecNo(), 2);
        // Both rows end up selected in the grid, which shows the user what was copied.
        QCOMPARE(f.DBGrid1->SelectedRows().Count(), 2);
        QVERIFY(!DADOS->TABELA.ControlsDisabled());
    }

    void emptyTableLeavesTheClipboardAndWritesTitlesOnly()
    {
        sys::OpenRequests abertos;
        programa_.db().exec(Clientes);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        // A known text put there first: with no rows to copy it must survive, and not be replaced
        // by the titles alone.
        sys::SetClipboardText(QStringLiteral("anterior"));
        Item(f, QStringLiteral("CopiarparareadeTransferncia1"))->trigger();
        QCOMPARE(sys::ClipboardText(), QStringLiteral("anterior"));
        // The file export does go ahead on an empty table and writes the title line.
        Item(f, QStringLiteral("ExportarparaTXT1"))->trigger();
        QCOMPARE(Conteudo(Relatorio(QStringLiteral("txt"))),
                 QByteArray("\xEF\xBB\xBF"
                            "CODIGO NOME CPF NASC SALDO VISTO \r\n"));
    }

    // Reached through the context menu with no table open: the closed data set's error,
    // nothing written, opened or copied.
    void everyItemFailsWithoutATable()
    {
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        programa_.db().exec(Clientes);
        TfrmForm& f = programa_.abrir();
        sys::SetClipboardText(QStringLiteral("anterior"));
        // Triggers the actions directly, which passes by the button's own check for a table.
        for (QAction* item : f.Popup->actions())
            item->trigger();
        // Exactly one message for each action: none fails silently and none reports twice.
        QCOMPARE(responder.texts().size(), f.Popup->actions().size());
        for (const QString& texto : responder.texts())
            QCOMPARE(texto, QString::fromUtf8("Operação não permitida: o conjunto de dados está fechado"));
        QVERIFY(abertos.paths().isEmpty());
        // The folder exists since init, so being empty means that no export left even an
        // unfinished file behind.
        QVERIFY(QDir(Estado().CaminhoApp + QStringLiteral("Relatorios")).isEmpty());
        QCOMPARE(sys::ClipboardText(), QStringLiteral("anterior"));
    }

    // A long walk shows how far it got once its wait is over, and a cancel stops it.
    void progressShownAndCancellable()
    {
        QWidget dono;
        dono.show();
        // The last argument is the wait in milliseconds before the window may appear. With a
        // minute still to go, Avancar returns true and creates no window.
        TProgressoExportacao espera(&dono, QStringLiteral("Exportando os Registros"), 60000);
        QVERIFY(espera.Avancar(1024, 5000));
        QVERIFY(!dono.findChild<QProgressDialog*>());
        // With no wait the first call to Avancar already shows the window. The one above never
        // made any, so findChild can find just this one.
        TProgressoExportacao progresso(&dono, QStringLiteral("Exportando os Registros"), 0);
        QVERIFY(progresso.Avancar(2048, 5000));
        auto* janela = dono.findChild<QProgressDialog*>();
        QVERIFY(janela && janela->isVisible());
        // Counts are shown with a dot between thousands.
        QCOMPARE(janela->labelText(), QStringLiteral("Registros: 2.048 de 5.000"));
        janela->cancel();
        // After a cancel Avancar returns false, which tells the export's loop to stop.
        QVERIFY(!progresso.Avancar(3072, 5000));
    }

    // An export long enough shows its window over the browser; cancelled there, it keeps
    // the earlier report whole, opens nothing, says nothing and gives the browser back
    // on its record. The window's clock moves a second at each look.
    void exportCancelledFromItsProgressWindow()
    {
        sys::ScriptedResponder responder;
        sys::OpenRequests abertos;
        programa_.db().exec(Clientes);
        // The cross join of two system tables is there to supply enough rows, and FIRST cuts it at
        // 70000.
        programa_.db().exec(QStringLiteral(  // more records than one round of the writer's threads
            "INSERT INTO CLIENTES (CODIGO, NOME) SELECT FIRST 70000 ROW_NUMBER() OVER (), 'NOME' "
            "FROM RDB$RELATION_FIELDS A CROSS JOIN RDB$TYPES B"));
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        {
            // The earlier report whose survival is checked after the cancel.
            QFile antigo(Relatorio(QStringLiteral("html")));
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("anterior");
        }
        DADOS->TABELA.SetRecNo(5);
        QStringList vistos;  // title and label of the window when it was cancelled
        qint64 ms = 0;
        // Replaces the clock of the progress window. Each reading adds 1000 ms, so the wait runs
        // out after a few looks and no real time passes. The lambda refers to vistos and ms, which
        // are declared first and so outlive it.
        ProgressoEmTeste relogio({.agora = [&] {
            auto* janela = f.findChild<QProgressDialog*>(QStringLiteral("ProgressoExportacao"));
            // The export runs inside trigger(), so the test has no other moment to act than these
            // clock readings. The check for an empty vistos makes the click happen once.
            if (janela && janela->isVisible() && vistos.isEmpty()) {
                vistos << janela->windowTitle() << janela->labelText();
                QTest::mouseClick(janela->findChild<QPushButton*>(), Qt::LeftButton);
            }
            return ms += 1000;
        }});
        Item(f, QStringLiteral("Imprimir1"))->trigger();

        // A label at 0 means the window was cancelled the first time it was seen, before any
        // record was counted.
        QCOMPARE(vistos, QStringList({"Exportando os Registros", "Registros: 0 de 70.000"}));
        QCOMPARE(Conteudo(Relatorio(QStringLiteral("html"))), QByteArray("anterior"));
        QVERIFY(abertos.paths().isEmpty());
        QCOMPARE(responder.records().size(), std::size_t(0));
        // The progress window must be gone, not just hidden, or it would pile up under the form
        // with each export.
        QVERIFY(!f.findChild<QProgressDialog*>());
        QCOMPARE(DADOS->TABELA.RecNo(), 5);
        QVERIFY(!DADOS->TABELA.ControlsDisabled());
        // The grid and the button have to answer again, because the user stays in the browser
        // after a cancel.
        QVERIFY(f.DBGrid1->isEnabled() && f.SpeedButton3->isEnabled());
    }

    // The spreadsheet read back: a sheet named after the table, a bold frozen title
    // row, money and numbers as numbers, dates as dates, masked numbers as text with
    // their leading zeros, nulls empty; each column wider than its title and values.
    void spreadsheetReadBack()
    {
        sys::OpenRequests abertos;
        TfrmForm& f = abrirClientes();
        Item(f, QStringLiteral("ExportarparaXLSX1"))->trigger();
        const QString arquivo = Relatorio(QStringLiteral("xlsx"));
        QCOMPARE(abertos.paths(), QStringList{arquivo});
        // The report must be the folder's one file, so nothing used while writing it may be left
        // behind.
        QCOMPARE(QDir(Estado().CaminhoApp + QStringLiteral("Relatorios")).entryList(QDir::Files),
                 QStringList{"CLIENTES.xlsx"});
        // Other users must be able to read the report, which a file created for its owner alone
        // would not allow.
        QVERIFY(QFileInfo(arquivo).permissions() & QFile::ReadOther);

        const QString folha = ParteDaPlanilha(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString estilos = ParteDaPlanilha(arquivo, QStringLiteral("xl/styles.xml"));
        // Without this check an unreadable file would satisfy the tests below that expect a cell
        // or a style to be empty.
        QVERIFY2(!folha.isEmpty() && !estilos.isEmpty(), "unzip read no sheet");
        QVERIFY(folha.contains(QStringLiteral("<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>")));
        // Cuts one cell out of the sheet, whether it closes itself or has content. The quote after
        // the reference keeps A1 from matching A10, and a cell that is not there gives an empty
        // text.
        const auto celula = [&](const QString& ref) {
            const QRegularExpression padrao(QStringLiteral("<c r=\"%1\"[^>]*?(?:/>|>.*?</c>)").arg(ref));
            return padrao.match(folha).captured(0);
        };
        // The ending of a text cell whose string is stored in the cell itself, so no other part of
        // the file has to be read.
        const auto texto = [](const QString& valor) {
            return QStringLiteral("t=\"inlineStr\"><is><t>%1</t></is></c>").arg(valor);
        };
        QVERIFY2(celula("A1").endsWith(texto("CODIGO")), qPrintable(celula("A1")));
        QVERIFY(celula("A2").endsWith(QStringLiteral("><v>1</v></c>")));
        QVERIFY(celula("B2").endsWith(texto(QString::fromUtf8("JOÃO"))));
        QVERIFY(celula("C2").endsWith(texto("012.345.678-90")));
        // The date is stored as its day number, the same 45356 as in the HTML report; the style
        // turns it into 05/03/2024.
        QVERIFY2(celula("D2").endsWith(QStringLiteral("><v>45356</v></c>")), qPrintable(celula("D2")));
        QVERIFY(celula("E2").endsWith(QStringLiteral("><v>1234.5</v></c>")));
        QVERIFY(celula("E4").endsWith(QStringLiteral("><v>-7</v></c>")));
        QVERIFY(celula("B3").endsWith(texto("ANA &lt;&amp;&gt;")));
        QVERIFY(celula("C3").isEmpty() && celula("E3").isEmpty());  // nulls: no cell
        QVERIFY(estilos.contains(QStringLiteral("formatCode=\"&quot;R$ &quot;#,##0.00;-&quot;R$ &quot;#,##0.00\"")));
        QVERIFY(estilos.contains(QStringLiteral("formatCode=\"dd/mm/yyyy\"")));
        QVERIFY(estilos.contains(QStringLiteral("<b/>")));
        // Each kind of cell carries its own style: the money style differs from the date style.
        const auto estilo = [&](const QString& ref) {
            return QRegularExpression(QStringLiteral(" s=\"(\\d+)\"")).match(celula(ref)).captured(1);
        };
        QVERIFY(!estilo("A1").isEmpty() && !estilo("D2").isEmpty() && !estilo("E2").isEmpty());
        QVERIFY(estilo("D2") != estilo("E2") && estilo("A1") != estilo("E2"));
        // Plain integers and masked texts need no style: the CPF keeps its leading zero because it
        // is stored as text.
        QVERIFY(estilo("A2").isEmpty() && estilo("C2").isEmpty());

        QVERIFY(ParteDaPlanilha(arquivo, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"CLIENTES\"")));
        const QMap<int, double> larguras = LargurasDaFolha(folha);
        // Six elements, one for each column; VISTO is included here.
        QCOMPARE(larguras.size(), 6);
        // Each lower limit is the length of the longest text plus one: 6 + 1 for CODIGO, 18 + 1
        // for the CPF, 11 + 1 for the money and 19 + 1 for the timestamp. The upper limits catch
        // columns that are far too wide.
        QVERIFY2(larguras[1] > 7 && larguras[1] < 12,
                 qPrintable(QString::number(larguras[1])));  // "CODIGO" over 1, 2, 3
        QVERIFY(larguras[3] > 19 && larguras[3] < 28);       // "98.765.432/0001-10"
        QVERIFY(larguras[5] > 12 && larguras[5] < 18);       // "R$ 1.234,50"
        QVERIFY(larguras[6] > 20);                           // "05/03/2024 14:05:09"
    }

    // A quoted table name with characters no file or sheet name takes: the report is
    // written all the same, the sheet named by Excel's rules; a memo wraps in a column
    // no wider than a page's part.
    void spreadsheetOfAnAwkwardName()
    {
        sys::OpenRequests abertos;
        // The quotes let the name hold a slash, a space, brackets and an asterisk.
        programa_.db().exec(
            QStringLiteral("CREATE TABLE \"VENDAS/2024 [*]\" (CODIGO INTEGER, OBS BLOB SUB_TYPE TEXT)"));
        // 300 wide letters would stretch a column fitted to its text, and ASCII_CHAR(10) adds a
        // line break inside the value.
        programa_.db().exec(
            QStringLiteral("INSERT INTO \"VENDAS/2024 [*]\" VALUES (1, '%1' || ASCII_CHAR(10) || 'fim')")
                .arg(QString(300, u'M')));
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("VENDAS/2024 [*]"));
        Item(f, QStringLiteral("ExportarparaXLSX1"))->trigger();
        Item(f, QStringLiteral("Imprimir1"))->trigger();
        const QString pasta = Estado().CaminhoApp + QStringLiteral("Relatorios/");
        // In the file name just the slash is replaced, since it would split the path; brackets and
        // asterisk stay. In the sheet name checked below all four characters become underscores.
        QCOMPARE(abertos.paths(), QStringList({pasta + "VENDAS_2024 [*].xlsx", pasta + "VENDAS_2024 [*].html"}));
        const QString arquivo = abertos.paths()[0];
        QVERIFY(ParteDaPlanilha(arquivo, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("<sheet name=\"VENDAS_2024 ___\"")));
        const QString folha = ParteDaPlanilha(arquivo, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QMap<int, double> larguras = LargurasDaFolha(folha);
        // The memo has over 300 characters, so a width of at most 51 shows that a limit was
        // applied.
        QVERIFY(larguras[2] > 40 && larguras[2] <= 51);
        // A style number in a cell is a zero-based position in the cellXfs list of the styles
        // part.
        const QString estiloDoMemo
            = QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"(\\d+)\"")).match(folha).captured(1);
        QVERIFY(!estiloDoMemo.isEmpty());
        const QString estilos = ParteDaPlanilha(arquivo, QStringLiteral("xl/styles.xml"));
        // Splits that list into its entries. The empty piece before the first one must be skipped,
        // or every position would be off by one.
        const QStringList formatos = QRegularExpression(QStringLiteral("<cellXfs[^>]*>(.*)</cellXfs>"))
                                         .match(estilos)
                                         .captured(1)
                                         .split(QStringLiteral("<xf "), Qt::SkipEmptyParts);
        // A number past the end of the list gives an empty text, so the check fails cleanly
        // instead of reading outside it.
        QVERIFY(formatos.value(estiloDoMemo.toInt()).contains(QStringLiteral("wrapText=\"1\"")));
    }
};

// Creates the application object that the widgets and the clipboard need before the tests run.
QTEST_MAIN(TestExportacao)
#include "tst_exportacao.moc"
