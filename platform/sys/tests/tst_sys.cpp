/*
 * Tests the sys functions for dialogs, key handling, processes, documents and regional formats. A
 * ScriptedResponder or an OpenRequests on a test's stack records what would reach the user or the
 * desktop while it lives; tests of the real boxes work them from a timer that fires inside the
 * box's own event loop. Process and document tests run small programs placed in a temporary
 * folder. The formats set in initTestCase hold for the whole run, and the later format and parsing
 * rows rely on them.
 */
#include "sys/Aside.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"
#include "sys/Processes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <stdexcept>

// Qt Test calls the private slots in the order they are declared, initTestCase before the others;
// a slot ending in _data is not a test but fills the rows for the slot of the same name without
// the ending.
class TestSys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // ShowMessage uses this name as its caption, which responderAnswersInOrderThenDefaults
        // checks.
        QApplication::setApplicationDisplayName(QStringLiteral("TABLARO"));
        // Decimal comma and day before month: the expected texts of regionalFormats and parsing
        // are written for these settings.
        sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
    }

    void guardShowsErrorsAndSwallowsAbort_data()
    {
        QTest::addColumn<int>("thrown");  // 0 none, 1 abort, 2 program error, 3 standard error
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("completes") << 0 << true << QStringList();
        QTest::newRow("silent abort") << 1 << false << QStringList();
        QTest::newRow("program error") << 2 << false << QStringList{QString::fromUtf8("Erro na Conexão")};
        QTest::newRow("standard error") << 3 << false << QStringList{QStringLiteral("bad thing")};
    }

    void guardShowsErrorsAndSwallowsAbort()
    {
        QFETCH(int, thrown);
        QFETCH(bool, completed);
        QFETCH(QStringList, shown);
        sys::ScriptedResponder responder;
        // Set by the last line of the guarded body, so a throw leaves it false; what Guard returns
        // must agree with it.
        bool after = false;
        const bool result = sys::Guard([&] {
            if (thrown == 1)
                sys::Abort();
            if (thrown == 2)
                throw sys::Exception(QString::fromUtf8("Erro na Conexão"));
            if (thrown == 3)
                throw std::runtime_error("bad thing");
            after = true;
        });
        QCOMPARE(result, completed);
        QCOMPARE(after, completed);
        QCOMPARE(responder.texts(), shown);
        // Runs only for the two rows that show a text; an abort leaves no record at all.
        for (const sys::DialogRecord& r : responder.records())
            QCOMPARE(r.icon, sys::DialogIcon::Error);
    }

    void guardWordsErrorsAsTheProgramSays()
    {
        sys::ScriptedResponder responder;
        // The wording function stays in force from one Guard call to the next until an empty one
        // takes it away. The second Guard shows that the plain message is back, which
        // keyPreviewSeesTheWindowsKeysFirst also counts on.
        sys::SetErrorText([](const sys::Exception& e) { return QStringLiteral("Em palavras: ") + e.message(); });
        sys::Guard([] { throw sys::Exception(QStringLiteral("texto do servidor")); });
        sys::SetErrorText({});
        sys::Guard([] { throw sys::Exception(QStringLiteral("como é")); });

        QCOMPARE(responder.texts(),
                 QStringList({QStringLiteral("Em palavras: texto do servidor"), QString::fromUtf8("como é")}));
    }

    void responderAnswersInOrderThenDefaults()
    {
        sys::ScriptedResponder responder;
        // One answer is queued for two questions: the first Confirm gets Yes against its default
        // of No, the second finds the queue empty and falls back to No.
        responder.answer(sys::ButtonYes);
        responder.answerInput(QStringLiteral("typed"));
        QVERIFY(sys::Confirm(QStringLiteral("C1"), QStringLiteral("first?"), sys::ButtonNo));
        QVERIFY(!sys::Confirm(QStringLiteral("C2"), QStringLiteral("second?"), sys::ButtonNo));
        QString value = QStringLiteral("old");
        QVERIFY(sys::InputQuery(QStringLiteral("I"), QStringLiteral("prompt"), value));
        QCOMPARE(value, QStringLiteral("typed"));
        // No input is queued any more, so the query answers as if cancelled and must leave the
        // earlier value alone.
        QVERIFY(!sys::InputQuery(QStringLiteral("I"), QStringLiteral("prompt"), value));
        QCOMPARE(value, QStringLiteral("typed"));
        sys::Beep();
        sys::ShowMessage(QStringLiteral("done"));

        // Two questions, two inputs, the beep and the message each leave a record, which makes
        // six; texts() below holds just three, without the input prompts and the beep.
        QCOMPARE(responder.records().size(), size_t(6));
        const sys::DialogRecord& second = responder.records()[1];
        QCOMPARE(second.caption, QStringLiteral("C2"));
        QCOMPARE(second.icon, sys::DialogIcon::Question);
        QCOMPARE(second.defaultButton, sys::ButtonNo);
        QCOMPARE(responder.beeps(), 1);
        QCOMPARE(responder.records().back().caption, QStringLiteral("TABLARO"));
        QCOMPARE(responder.texts(), (QStringList{"first?", "second?", "done"}));
    }

    // The real question box keeps every line of its text whole: a line below a short
    // question (the record it is about, the backup it names) is neither cut nor wrapped.
    void questionBoxKeepsEveryLineWhole()
    {
        const QString longa = QStringLiteral("Antes, o banco será guardado no backup antes-de-excluir-T.fbk");
        int largura = 0;
        int necessaria = 0;
        // MessageDlg does not return before the box closes, so the timer is set first and fires in
        // the box's own loop, when it is the active modal widget. reject() then ends that loop and
        // lets the test go on.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            const auto* rotulo = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(rotulo);
            largura = rotulo->width();
            // The width the long line takes on a single row in the label's own font; a narrower
            // label would have to cut or wrap it.
            necessaria = rotulo->fontMetrics().horizontalAdvance(longa);
            box->reject();
        });
        sys::MessageDlg(QStringLiteral("Excluir Campo"), QStringLiteral("Excluir Campo: [ FONE ]\r") + longa,
                        sys::DialogIcon::Question, sys::ButtonYes | sys::ButtonNo, sys::ButtonNo);
        // Both widths start at 0, so the check also fails when the timer never got as far as
        // measuring.
        QVERIFY2(largura > necessaria, qPrintable(QStringLiteral("%1 <= %2").arg(largura).arg(necessaria)));
    }

    // The real input box (no responder) speaks Portuguese and gives back what was typed.
    void inputBoxInPortuguese()
    {
        QStringList buttons;
        // Set before InputQuery for the same reason as in the question box test: the call blocks
        // until accept() closes the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The button texts are collected while the box is still open, since it is out of reach
            // after InputQuery returns.
            for (const QPushButton* b : box->findChildren<QPushButton*>())
                buttons << b->text();
            box->findChild<QLineEdit*>()->setText(QStringLiteral("42"));
            box->accept();
        });
        QString value = QStringLiteral("0");
        QVERIFY(sys::InputQuery(QStringLiteral("Procurar"), QStringLiteral("Valor:"), value));
        // The order of the buttons depends on the desktop's style, so only their texts are
        // compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancelar", "OK"}));
        QCOMPARE(value, QStringLiteral("42"));
    }

    void keyPreviewSeesTheWindowsKeysFirst()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* other = new QLineEdit(&window);
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(edit);
        window.layout()->addWidget(other);
        QWidget elsewhere;  // another window's keys are not ours
        auto* foreign = new QLineEdit(&elsewhere);
        QStringList seen;
        // The first function sees a key before the control does, and its result says whether the
        // window takes it; the second hears which control lost the focus.
        sys::KeyPreview preview(
            &window,
            [&](QObject* control, const QKeyEvent& key) {
                seen << control->objectName() + QLatin1Char(':') + key.text();
                if (key.key() == Qt::Key_F2)
                    throw sys::Exception(QStringLiteral("falhou"));
                // True keeps the key from the control: the x appears in `seen` but not in the
                // edit's text, which ends as "a".
                return key.key() == Qt::Key_X;
            },
            [&](QObject* control) { seen << QStringLiteral("saiu:") + control->objectName(); });
        edit->setObjectName(QStringLiteral("edit"));
        other->setObjectName(QStringLiteral("other"));
        window.show();
        elsewhere.show();
        // A control gets the keyboard focus only in the active window, so the window is activated
        // before setFocus().
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        // Must exist before F2 is pressed: the error is then recorded instead of opening a box
        // that would wait for someone to close it.
        sys::ScriptedResponder responder;

        QTest::keyClick(edit, Qt::Key_A);
        QTest::keyClick(edit, Qt::Key_X);  // taken by the window
        QTest::keyClick(edit, Qt::Key_F2);  // its command failed: taken, and the error shown
        // Moving to `other` reports that `edit` was left. Going on to the second window adds
        // nothing to `seen`, neither for leaving `other` nor for the key typed there.
        other->setFocus();
        QApplication::setActiveWindow(&elsewhere);
        foreign->setFocus();
        QTest::keyClick(foreign, Qt::Key_B);

        QCOMPARE(edit->text(), QStringLiteral("a"));
        // F2 produces no text, hence the entry "edit:" with nothing after the colon.
        QCOMPARE(seen, (QStringList{"edit:a", "edit:x", "edit:", "saiu:edit"}));
        QCOMPARE(responder.texts(), QStringList{QStringLiteral("falhou")});
    }

    void processLookupByImageName()
    {
        // A uniquely named copy of a sleeping program stands for the server's guardian.
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("FbGuardTeste"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), image));
        QProcess guardian;
        guardian.start(image, {QStringLiteral("30")});
        QVERIFY(guardian.waitForStarted());
        const auto pid = std::uint32_t(guardian.processId());

        // Found by the file name in lower case and by the whole path in upper case. "FbGuardTest"
        // is one letter short of the real name and must give 0: the beginning of a name is no
        // match.
        QCOMPARE(sys::FindProcess(QStringLiteral("fbguardteste")), pid);
        QCOMPARE(sys::FindProcess(image.toUpper()), pid);
        QCOMPARE(sys::FindProcess(QStringLiteral("FbGuardTest")), 0u);
        QCOMPARE(sys::FindProcess(QStringLiteral("nenhum-processo-assim")), 0u);
        // Ends the sleeper long before its 30 seconds are over and waits for it, so that no
        // process is left when the QProcess and the folder go.
        guardian.kill();
        guardian.waitForFinished();
    }

    // While a recorder exists, open requests go to it (the innermost one), not to the desktop.
    void openRequestsAreRecorded()
    {
        sys::OpenRequests outer;
        sys::OpenDocument(QStringLiteral("/tmp/a.html"));
        {
            // Takes over from `outer` until the end of this block; after that `outer` records
            // again, so it gets c.doc but never b.txt.
            sys::OpenRequests inner;
            sys::OpenDocument(QStringLiteral("/tmp/b.txt"));
            QCOMPARE(inner.paths(), QStringList{"/tmp/b.txt"});
        }
        sys::OpenDocument(QStringLiteral("/tmp/c.doc"));
        QCOMPARE(outer.paths(), QStringList({"/tmp/a.html", "/tmp/c.doc"}));
    }

    void desktopEntryCommand_data()
    {
        QTest::addColumn<QString>("entry");  // the lines after [Desktop Entry]
        QTest::addColumn<QStringList>("command");
        // The space in the path shows that it stays one argument and is not split with the rest of
        // the line.
        const QString f = QStringLiteral("/tmp/R 1/a.xls");
        QTest::newRow("file code") << "Exec=libreoffice --calc %U" << QStringList{"libreoffice", "--calc", f};
        // The title passes through two layers: the file holds \\" before and after the b, the
        // entry's own escapes turn that into \", and the quoting rules into a plain quote, giving
        // a "b". The codes %i, %c and %k vanish although the entry has a name and an icon, and %%
        // becomes one percent sign.
        QTest::newRow("quoted, escaped, other codes")
            << "Name=V\nIcon=v\nExec=\"/opt/my viewer/v\" --title=\"a \\\\\"b\\\\\"\" %i %c %k --file=%f 100%%"
            << QStringList{"/opt/my viewer/v", "--title=a \"b\"", "--file=" + f, "100%"};
        // Without a code for the file the path is added at the end, or the viewer would start with
        // no document.
        QTest::newRow("no file code") << "Exec=viewer --new" << QStringList{"viewer", "--new", f};
        // Neither the localised key before the right line nor the Exec of the later group may
        // replace it.
        QTest::newRow("localised and other groups")
            << "Exec[pt_BR]=outro\nExec=viewer %f\n[Desktop Action Novo]\nExec=novo %f" << QStringList{"viewer", f};
        // From here on an empty list is expected: the entry gives no command that can be run here.
        QTest::newRow("terminal program") << "Exec=vim %f\nTerminal=true" << QStringList();
        QTest::newRow("hidden entry") << "Exec=viewer %f\nHidden=true" << QStringList();
        QTest::newRow("missing TryExec") << "TryExec=nenhum-programa-assim\nExec=viewer %f" << QStringList();
        QTest::newRow("no Exec") << "Name=V" << QStringList();
    }

    void desktopEntryCommand()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("v.desktop")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The group header precedes the row's lines, so they belong to it until a row opens
        // another group itself.
        file.write("# comment\n[Desktop Entry]\nType=Application\n" + entry.toUtf8() + "\n");
        file.close();
        QCOMPARE(sys::DesktopEntryCommand(file.fileName(), QStringLiteral("/tmp/R 1/a.xls")), command);
    }

    // The program the desktop associates with the extension opens the file; without
    // one gio is asked, and without either (and no generic launcher) the answer is false.
    // Stand-ins of xdg-mime, gio and a viewer write down how they were called.
    void openDocumentByTheExtensionsProgram()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin"))
                && QDir(dir.path()).mkpath(QStringLiteral("applications")));
        const auto script = [&](const QString& name, const QByteArray& body) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + body);
            file.close();
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        };
        const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("log")));
        // Lies in the `applications` folder under what becomes XDG_DATA_HOME below, where desktop
        // entries are looked up by the name that xdg-mime answers.
        QFile entry(dir.filePath(QStringLiteral("applications/tablaro-teste-visor.desktop")));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nExec="
                    + QFile::encodeName(dir.filePath(QStringLiteral("visor"))) + " --abrir %U\n");
        entry.close();
        script(QStringLiteral("visor"), "echo \"visor $*\" >> '" + log + "'\n");
        const QByteArray oldPath = qgetenv("PATH"), oldDataHome = qgetenv("XDG_DATA_HOME");
        // The environment belongs to the whole process, and a failed QVERIFY leaves the function
        // at once, so the restoring hangs on the scope and not on the last lines.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", oldPath);
            qputenv("XDG_DATA_HOME", oldDataHome);
        });
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        // Gives an empty text while there is no log yet, so that it can be asked repeatedly.
        const auto logged = [&] {
            QFile file(QString::fromLocal8Bit(log));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QString report = dir.filePath(QStringLiteral("R 1.xls"));

        script(QStringLiteral("bin/xdg-mime"),
               "echo \"xdg-mime $*\" >> '" + log + "'\necho tablaro-teste-visor.desktop\n");
        script(QStringLiteral("bin/gio"), "echo \"gio $*\" >> '" + log + "'\n");
        QVERIFY(sys::OpenDocument(report));
        // The viewer may write its line after OpenDocument has returned, so the comparison is
        // repeated until it holds or the time is up.
        QTRY_COMPARE(logged(), "xdg-mime query default application/vnd.ms-excel\nvisor --abrir " + report + "\n");

        QFile::remove(QString::fromLocal8Bit(log));
        script(QStringLiteral("bin/xdg-mime"), "exit 0\n");  // no association
        QVERIFY(sys::OpenDocument(report));
        QCOMPARE(logged(), "gio open " + report + "\n");

        QFile::remove(QString::fromLocal8Bit(log));
        // The exit code has to count, not just the start: gio runs and logs its call, yet the
        // answer must be false.
        script(QStringLiteral("bin/gio"), "echo \"gio $*\" >> '" + log + "'\nexit 2\n");  // gio finds none either
        QVERIFY(!sys::OpenDocument(report));  // offscreen there is no generic launcher
        QCOMPARE(logged(), "gio open " + report + "\n");
    }

    void runAndWaitUsesTheProgramsFolder()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("instalar.sh"));
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both lines go to a relative name, so the output lands beside the script only if that
        // folder is the working one; pwd records it as well.
        f.write("#!/bin/sh\npwd > saida.txt\necho \"$1\" >> saida.txt\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);

        // The quotes keep "um dois" together as one argument, and the blank before them must not
        // produce an empty first one, which would leave $1 without text.
        QVERIFY(sys::RunAndWait(script, QStringLiteral(" \"um dois\""), sys::ShowState::Normal));
        QFile out(dir.filePath(QStringLiteral("saida.txt")));
        // Can be read straight away, because RunAndWait returns only after the script has ended.
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(out.readAll()), dir.path() + QStringLiteral("\num dois\n"));
        QVERIFY(!sys::RunAndWait(dir.filePath(QStringLiteral("nao-existe.sh")), {}, sys::ShowState::Normal));
    }

    // What is let go aside is let go once, and on a thread other than the caller's.
    void releaseAsideLetsGoOnAThreadOfItsOwn()
    {
        // Brings the id of the thread that ran the deleter back to the test. A promise takes a
        // value once; setting it again throws, so a second release would not pass unnoticed.
        std::promise<std::thread::id> freedOn;
        const auto freeing = [&freedOn](int* value) {
            delete value;
            freedOn.set_value(std::this_thread::get_id());
        };
        std::unique_ptr<int, decltype(freeing)> owned(new int(1), freeing);
        sys::releaseAside(std::move(owned));
        std::future<std::thread::id> freed = freedOn.get_future();
        // The wait has a limit, so that a release that never happens fails the test instead of
        // hanging it.
        QCOMPARE(freed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        QVERIFY(freed.get() != std::this_thread::get_id());
    }

    void regionalFormats_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        // The formatting calls run here, while the rows are built; regionalFormats() itself merely
        // compares two texts.
        const sys::Formats& f = sys::formats();
        QTest::newRow("money") << f.money(123450, 2) << "R$ 1.234,50";
        // The second argument is the number of decimals in the first: 12345675 with 4 is
        // 1234.5675, which rounds to 1.234,57.
        QTest::newRow("money from four decimals rounds") << f.money(12345675, 4) << "R$ 1.234,57";
        QTest::newRow("money negative, millions") << f.money(-123456789, 2) << "-R$ 1.234.567,89";
        QTest::newRow("money zero") << f.money(0, 2) << "R$ 0,00";
        // In cents this would be 9 followed by 20 zeros, more than 64 bits hold (about 9.2
        // followed by 18 digits), so the bare digits are expected, without symbol or grouping.
        QTest::newRow("money too large for cents") << f.money(std::int64_t(9000000000000000000), 0) << "9000000000000000000";
        QTest::newRow("amount of cents") << f.moneyAmount(5) << "0,05";
        // The largest 64-bit number times 1000, taken as cents: dividing by 100 leaves ten times
        // that number, grouped in threes.
        QTest::newRow("amount beyond 64 bits")
            << f.moneyAmount(static_cast<unsigned __int128>(std::numeric_limits<std::uint64_t>::max()) * 1000)
            << "184.467.440.737.095.516.150,00";
        // The minus must survive although the whole part is 0.
        QTest::newRow("decimal") << f.decimal(-5, 2) << "-0,05";
        QTest::newRow("short date") << f.shortDate(QDate(2010, 3, 5)) << "05/03/2010";
        QTest::newRow("long date") << f.longDate(QDate(2010, 3, 5)) << QString::fromUtf8("sexta-feira, 05 de março de 2010");
        QTest::newRow("long time") << f.longTime(QTime(9, 5, 7)) << "09:05:07";
    }

    void regionalFormats()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        // A date is expected in ISO form, an amount as a whole number of hundredths: "1.234,50"
        // gives 123450.
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("date") << "05/03/2024" << true << "2024-03-05";
        QTest::newRow("two-digit year") << "05/03/24" << true << "2024-03-05";
        // Refused, not carried over into March.
        QTest::newRow("no such day") << "31/02/2024" << true << "";
        QTest::newRow("incomplete date") << "05/03/" << true << "";
        QTest::newRow("grouped amount") << "1.234,50" << false << "123450";
        // Is -12.5 hundredths; the half is rounded away from zero, to -13.
        QTest::newRow("rounded amount") << "-0,125" << false << "-13";
        QTest::newRow("text") << "abc" << false << "";
        QTest::newRow("too large") << "99999999999999999999" << false << "";
        // A "." separates thousands only between complete groups of three digits.
        QTest::newRow("1.5") << "1.5" << false << "";
        QTest::newRow("10.50") << "10.50" << false << "";
        // One complete group after the point makes this 1234 whole units, so 123400 hundredths,
        // and not 1.234.
        QTest::newRow("1.234") << "1.234" << false << "123400";
        QTest::newRow("1.234,5") << "1.234,5" << false << "123450";
        QTest::newRow("12.345.678") << "12.345.678" << false << "1234567800";
        QTest::newRow("1.23,4") << "1.23,4" << false << "";
        QTest::newRow("1,5") << "1,5" << false << "150";
        QTest::newRow("-1.234,50") << "-1.234,50" << false << "-123450";
        // Four digits before the first point are no valid leading group, although three follow it.
        QTest::newRow("1234.567") << "1234.567" << false << "";
        QTest::newRow("1.2345") << "1.2345" << false << "";
        QTest::newRow(".123") << ".123" << false << "";
        QTest::newRow("1.") << "1." << false << "";
        QTest::newRow("1,234.5") << "1,234.5" << false << "";
        // The whole part may be missing before the comma, whereas ".123" above is refused because
        // a group separator needs digits before it.
        QTest::newRow(",5") << ",5" << false << "50";
    }

    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(QString, expected);
        // Stays empty when the parser returns no value, which is how a refused text matches its
        // empty expectation.
        QString actual;
        if (isDate) {
            if (const auto d = sys::formats().parseDate(text))
                actual = d->toString(Qt::ISODate);
        } else if (const auto units = sys::formats().parseDecimal(text, 2)) {
            actual = QString::number(*units);
        }
        QCOMPARE(actual, expected);
    }
};

// Supplies main() with a QApplication, which the widgets in these tests need. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestSys)
#include "tst_sys.moc"
