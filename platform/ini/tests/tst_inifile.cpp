/*
 * Checks ini::IniFile against real files on disk. The table-driven tests take their rows from the
 * function of the same name ending in _data: reading() compares the value returned, writing()
 * compares the whole file byte for byte and then reads the value back. The other tests check the
 * permissions of a created file and make writes fail, through a path below a plain file, a full
 * tmpfs, a file size limit or a character the encoding lacks. Most cases share one path in dir_,
 * so fileWith has to set that file up anew before each of them.
 */
#include "ini/IniFile.h"
#include "sys/Exception.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// The settings file must behave like the classic profile functions: these cases
// are the ones the program's own sections and keys run into.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString fileWith(const QByteArray& content)
    {
        // The name is the same for each caller, so the old file goes first: a row with null
        // content must start without a file even when the row before left one.
        const QString path = dir_.filePath(QStringLiteral("Config.dat"));
        QFile::remove(path);
        // A null array means no file; an empty but non-null one would create a file of zero bytes.
        // QByteArray() in the rows is the null kind.
        if (!content.isNull()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        return path;
    }

    // Writes `path` until the file system is full; gives what frees the space again.
    static std::function<void()> fillUp(const QString& path)
    {
        QFile filler(path);
        // Unbuffered, so that write itself reports the full disk; with QFile's buffer the failure
        // could surface only at a later flush. A short write still counts as progress, and the
        // loop ends at 0 or -1.
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(1024, 'x');
        while (filler.write(block) > 0) {
        }
        return [path] { QFile::remove(path); };
    }

    // Lets this process write files no longer than `bytes`; gives what lifts the limit.
    static std::function<void()> limitFileSize(rlim_t bytes)
    {
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one back to its old value without special rights.
        rlimit limited = before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
        // Captured by value, since the locals are gone when the caller runs this. Until then the
        // limit binds every file the process writes.
        return [before, oldHandler] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, oldHandler);
        };
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void reading_data()
    {
        // A column name must match the variable of the QFETCH in reading(), which Qt Test runs
        // once for each row.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // "default" is the default value reading() passes in, so a row that expects it says the
        // key was not found.
        QTest::newRow("missing file gives default") << QByteArray() << "BASE" << "IP" << "default";
        QTest::newRow("missing section") << QByteArray("[X]\r\nIP=a\r\n") << "BASE" << "IP" << "default";
        // IPX starts with IP: a comparison by prefix would wrongly give "a".
        QTest::newRow("missing key") << QByteArray("[BASE]\r\nIPX=a\r\n") << "BASE" << "IP" << "default";
        QTest::newRow("case and blanks ignored, value trimmed")
            << QByteArray("[ base ]\nip =  localhost  \n") << "BASE" << " IP" << "localhost";
        QTest::newRow("blank-padded section name asked")
            << QByteArray("[CLIENTES]\r\nFONE=(00) 0000-0000\r\n") << "CLIENTES      " << "FONE"
            << "(00) 0000-0000";
        QTest::newRow("rule key of X is the mask key of FX")
            << QByteArray("[T]\r\nFX=CALCULAR\r\nX=000\r\n") << "T" << "FX" << "CALCULAR";
        QTest::newRow("first duplicate section wins")
            << QByteArray("[BASE]\r\nIP=one\r\n[BASE]\r\nIP=two\r\n") << "BASE" << "IP" << "one";
        QTest::newRow("first duplicate key wins")
            << QByteArray("[BASE]\r\nIP=one\r\nIP=two\r\n") << "BASE" << "IP" << "one";
        // None of these lines may stop the search: brackets never closed, a line without an equals
        // sign, one with nothing before it.
        QTest::newRow("garbage lines and no final line break")
            << QByteArray("garbage\r\n[[[\r\n[BASE]\r\nnonsense\r\n=x\r\nIP=host") << "BASE" << "IP" << "host";
        // 0xC1 is never valid in UTF-8, so the file is read as Windows-1252, where it is Á. A hex
        // escape takes in all hex digits that follow; it ends here because V is none.
        QTest::newRow("windows-1252 value")
            << QByteArray("[T]\r\nFC=AUTO NUMER\xC1VEL\r\n") << "T" << "FC" << QString::fromUtf8("AUTO NUMERÁVEL");
        // The mark must not count as part of the first line, or the section [BASE] would not be
        // found.
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF[BASE]\nIP=h\xC3\xA1\n") << "BASE" << "IP" << QString::fromUtf8("há");
        QTest::newRow("one pair of quotes dropped")
            << QByteArray("[BASE]\r\nTABELA=\"/srv/bd/base.fdb\"\r\n") << "BASE" << "TABELA" << "/srv/bd/base.fdb";
        // The blanks outside the quotes go, then the pair of quotes; what stood between them keeps
        // its blanks, so the result is h with one blank on each side.
        QTest::newRow("quotes around blanks, then trimmed")
            << QByteArray("[BASE]\r\nIP = \" h \" \r\n") << "BASE" << "IP" << " h ";
        QTest::newRow("only one pair dropped")
            << QByteArray("[BASE]\r\nIP=\"\"h\"\"\r\n") << "BASE" << "IP" << "\"h\"";
        // The one quote is both the first and the last character of the value; a pair needs a
        // length of at least two.
        QTest::newRow("a lone quote kept") << QByteArray("[BASE]\r\nIP=\"\r\n") << "BASE" << "IP" << "\"";
        QTest::newRow("quote inside kept") << QByteArray("[BASE]\r\nIP=a\"b\"\r\n") << "BASE" << "IP" << "a\"b\"";
        QTest::newRow("utf-8 without byte-order mark")
            << QByteArray("[BASE]\nTABELA=/home/Gest\xC3\xA3o/Base.fdb\n") << "BASE" << "TABELA"
            << QString::fromUtf8("/home/Gestão/Base.fdb");
        // The bytes of the IP line alone would pass as UTF-8, but 0xE3 followed by "o" does not,
        // so the file as a whole counts as Windows-1252.
        QTest::newRow("windows-1252 accents that are no utf-8")
            << QByteArray("[BASE]\nTABELA=/home/Gest\xE3o\nIP=h\xC3\xA1\n") << "BASE" << "TABELA"
            << QString::fromUtf8("/home/Gestão");
        QTest::newRow("key of another section not seen")
            << QByteArray("[A]\r\nIP=a\r\n[BASE]\r\nTABELA=t\r\n") << "BASE" << "IP" << "default";
    }

    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = fileWith(content);
        QCOMPARE(ini::IniFile(path).ReadString(section, key, QStringLiteral("default")), expected);
        // Reading must not create the file: afterwards it exists just when the row had put it
        // there.
        QCOMPARE(QFile::exists(path), !content.isNull());
    }

    void writing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("new file") << QByteArray() << "BASE" << "REDE" << "NAO"
                                  << QByteArray("[BASE]\r\nREDE=NAO\r\n");
        // The changed line takes the key as the caller spelled it and loses the blanks around the
        // old value, while [BASE] keeps its capitals because only one line is rewritten.
        QTest::newRow("replaced in place, other lines untouched")
            << QByteArray("; mine\r\n[BASE]\r\nREDE=NAO\r\nIP = old \r\nTABELA=x\r\n") << "base" << "ip" << "new"
            << QByteArray("; mine\r\n[BASE]\r\nREDE=NAO\r\nip=new\r\nTABELA=x\r\n");
        QTest::newRow("new key at the end of its section, before blank lines")
            << QByteArray("[BASE]\r\nREDE=NAO\r\n\r\n[T]\r\nA=1\r\n") << "BASE" << "IP" << "localhost"
            << QByteArray("[BASE]\r\nREDE=NAO\r\nIP=localhost\r\n\r\n[T]\r\nA=1\r\n");
        QTest::newRow("new section at the end, LF file keeps LF")
            << QByteArray("[BASE]\nIP=a\n") << "CLIENTES" << "FONE" << "(00) 0000-0000"
            << QByteArray("[BASE]\nIP=a\n[CLIENTES]\nFONE=(00) 0000-0000\n");
        // Two line breaks are added: one closes IP=a, the other ends the new line.
        QTest::newRow("no final line break")
            << QByteArray("[BASE]\r\nIP=a") << "BASE" << "TABELA" << "/x/Base.fdb"
            << QByteArray("[BASE]\r\nIP=a\r\nTABELA=/x/Base.fdb\r\n");
        QTest::newRow("table BASE shares the connection section")
            << QByteArray("[BASE]\r\nIP=localhost\r\n") << "BASE" << "IP" << "(00) 0000"
            << QByteArray("[BASE]\r\nIP=(00) 0000\r\n");
        QTest::newRow("blank-padded section name written without blanks")
            << QByteArray() << "CLIENTES   " << "FNOME" << "CALCULAR"
            << QByteArray("[CLIENTES]\r\nFNOME=CALCULAR\r\n");
        // The old content is plain ASCII, which does not make a file UTF-8, so Á goes out as the
        // single byte 0xC1.
        QTest::newRow("accented value written as windows-1252")
            << QByteArray("[T]\r\n") << "T" << "FC" << QString::fromUtf8("AUTO NUMERÁVEL")
            << QByteArray("[T]\r\nFC=AUTO NUMER\xC1VEL\r\n");
        // 0x81 and 0x8D stand for no character in Windows-1252; they must survive although the
        // rest of the file is handled as text.
        QTest::newRow("first of duplicate keys replaced, garbage kept")
            << QByteArray("\x81\x8D junk\r\n[BASE]\r\nIP=1\r\nIP=2\r\n") << "BASE" << "IP" << "3"
            << QByteArray("\x81\x8D junk\r\n[BASE]\r\nIP=3\r\nIP=2\r\n");
        // The next row writes the same é: here it takes two bytes, C3 A9, because the file already
        // holds multi-byte UTF-8, there the one byte E9.
        QTest::newRow("utf-8 without byte-order mark stays so")
            << QByteArray("[BASE]\nTABELA=/home/Gest\xC3\xA3o\n") << "BASE" << "IP" << QString::fromUtf8("é")
            << QByteArray("[BASE]\nTABELA=/home/Gest\xC3\xA3o\nIP=\xC3\xA9\n");
        QTest::newRow("windows-1252 accents stay windows-1252")
            << QByteArray("[BASE]\r\nTABELA=/home/Gest\xE3o\r\n") << "BASE" << "IP" << QString::fromUtf8("é")
            << QByteArray("[BASE]\r\nTABELA=/home/Gest\xE3o\r\nIP=\xE9\r\n");
        // Apart from the mark the content is ASCII, so the mark alone decides that é is written as
        // C3 A9.
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBF[BASE]\nIP=a\n") << "BASE" << "IP" << QString::fromUtf8("é")
            << QByteArray("\xEF\xBB\xBF[BASE]\nIP=\xC3\xA9\n");
    }

    void writing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        const QString path = fileWith(content);
        // One object writes and then reads, so ReadString has to see what WriteString has just put
        // on disk.
        ini::IniFile file(path);
        file.WriteString(section, key, value);
        QCOMPARE(contentOf(path), expected);
        // Reading trims, hence trimmed(). A row with a quoted value would also lose its quotes and
        // fail here.
        QCOMPARE(file.ReadString(section, key), value.trimmed());
    }

    void createdFileIsPrivate()
    {
        const QString path = fileWith(QByteArray());
        ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"), QStringLiteral("x"));
        const QFileDevice::Permissions p = QFile::permissions(path);
        QVERIFY(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
        // Qt keeps the group bits in 0x0070 and those for others in 0x0007. The mask leaves out
        // the owner's bits and the current user's, which start at 0x0100.
        QCOMPARE(int(p & 0x00FF), 0);  // nothing for group or others
    }

    void unwritableFileRaisesWithReason()
    {
        // A folder that is a plain file: no user, root included, can write below it.
        const QString blocker = fileWith(QByteArray("x"));
        const QString path = blocker + QStringLiteral("/Config.dat");
        QString message;
        try {
            ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), QStringLiteral("b"));
        } catch (const sys::Exception& e) {
            message = e.message();
        }
        // The fixed words take 34 characters and the colon with its blank 2, so a size above
        // path.size() + 40 demands a reason of at least 5 characters, whatever its wording.
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ")) &&
                     message.size() > path.size() + 40,
                 qPrintable(message));
    }

    // A failed write (here the disk is full, or the process may write no more
    // than 100 bytes into a file) leaves the old file byte for byte.
    void failedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        // The reasons are the system's English texts for ENOSPC and EFBIG, so both rows need an
        // English or C message locale.
        QTest::newRow("full file system") << true << "No space left on device";
        QTest::newRow("file size limit") << false << "File too large";
    }
    void failedWriteLeavesTheOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        QTemporaryDir small;
        // A result other than 0 skips the row: a refused mount as well as a mount program that
        // could not be started. The size limit row never gets as far as mounting.
        if (fullDisk && QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small.path()}) != 0)
            QSKIP("mounting a small file system needs root");
        // Declared after small and so run before its destructor: the file system must be unmounted
        // before the folder is removed. A failing QCOMPARE returns early, and the guard covers
        // that too.
        const auto unmount = qScopeGuard([&] {
            if (fullDisk)
                QProcess::execute(QStringLiteral("umount"), {small.path()});
        });
        const QString path = small.filePath(QStringLiteral("Config.dat"));
        // With the 20 phone lines the file has 516 bytes, far above the limit of 100, so a rewrite
        // hits the limit partway through.
        QByteArray old("[BASE]\r\nREDE=NAO\r\nIP=localhost\r\nTABELA=/srv/Base.fdb\r\n[CLIENTES]\r\n");
        for (int i = 0; i < 20; ++i)
            old += "FONE" + QByteArray::number(i) + "=(00) 0000-0000\r\n";
        {
            // The block closes f, which flushes its bytes, before the disk is filled or the limit
            // lowered.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        const std::function<void()> restore = fullDisk ? fillUp(small.filePath(QStringLiteral("filler"))) : limitFileSize(100);

        QString message;
        try {
            ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), QStringLiteral("servidor"));
        } catch (const sys::Exception& e) {
            message = e.message();
        }
        // Run before the checks: the filler would appear in the folder listing below, and the size
        // limit would go on binding the process.
        restore();  // the filler goes

        QCOMPARE(message, QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") + reason);
        QCOMPARE(contentOf(path), old);
        QCOMPARE(QDir(small.path()).entryList(QDir::Files), QStringList{QStringLiteral("Config.dat")});  // no temporary left
    }

    void unencodableValueRaisesAndLosesNothing()
    {
        // Plain ASCII content means the write encodes as Windows-1252, which has no byte for this
        // character; a file marked as UTF-8 could take it.
        const QString path = fileWith(QByteArray("[BASE]\r\nIP=a\r\n"));
        QVERIFY_THROWS_EXCEPTION(sys::Exception, ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("IP"),
                                                                            QString::fromUtf8("中")));
        QCOMPARE(contentOf(path), QByteArray("[BASE]\r\nIP=a\r\n"));
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The .moc file
// is included because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
