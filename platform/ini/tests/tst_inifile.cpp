#include "ini/IniFile.h"
#include "sys/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The settings file must behave like the classic profile functions: these cases
// are the ones the program's own sections and keys run into.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString fileWith(const QByteArray& content)
    {
        const QString path = dir_.filePath(QStringLiteral("Config.dat"));
        QFile::remove(path);
        if (!content.isNull()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        return path;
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
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("missing file gives default") << QByteArray() << "BASE" << "IP" << "default";
        QTest::newRow("missing section") << QByteArray("[X]\r\nIP=a\r\n") << "BASE" << "IP" << "default";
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
        QTest::newRow("garbage lines and no final line break")
            << QByteArray("garbage\r\n[[[\r\n[BASE]\r\nnonsense\r\n=x\r\nIP=host") << "BASE" << "IP" << "host";
        QTest::newRow("windows-1252 value")
            << QByteArray("[T]\r\nFC=AUTO NUMER\xC1VEL\r\n") << "T" << "FC" << QString::fromUtf8("AUTO NUMERÁVEL");
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF[BASE]\nIP=h\xC3\xA1\n") << "BASE" << "IP" << QString::fromUtf8("há");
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
        QTest::newRow("replaced in place, other lines untouched")
            << QByteArray("; mine\r\n[BASE]\r\nREDE=NAO\r\nIP = old \r\nTABELA=x\r\n") << "base" << "ip" << "new"
            << QByteArray("; mine\r\n[BASE]\r\nREDE=NAO\r\nip=new\r\nTABELA=x\r\n");
        QTest::newRow("new key at the end of its section, before blank lines")
            << QByteArray("[BASE]\r\nREDE=NAO\r\n\r\n[T]\r\nA=1\r\n") << "BASE" << "IP" << "localhost"
            << QByteArray("[BASE]\r\nREDE=NAO\r\nIP=localhost\r\n\r\n[T]\r\nA=1\r\n");
        QTest::newRow("new section at the end, LF file keeps LF")
            << QByteArray("[BASE]\nIP=a\n") << "CLIENTES" << "FONE" << "(00) 0000-0000"
            << QByteArray("[BASE]\nIP=a\n[CLIENTES]\nFONE=(00) 0000-0000\n");
        QTest::newRow("no final line break")
            << QByteArray("[BASE]\r\nIP=a") << "BASE" << "TABELA" << "/x/Base.fdb"
            << QByteArray("[BASE]\r\nIP=a\r\nTABELA=/x/Base.fdb\r\n");
        QTest::newRow("table BASE shares the connection section")
            << QByteArray("[BASE]\r\nIP=localhost\r\n") << "BASE" << "IP" << "(00) 0000"
            << QByteArray("[BASE]\r\nIP=(00) 0000\r\n");
        QTest::newRow("blank-padded section name written without blanks")
            << QByteArray() << "CLIENTES   " << "FNOME" << "CALCULAR"
            << QByteArray("[CLIENTES]\r\nFNOME=CALCULAR\r\n");
        QTest::newRow("accented value written as windows-1252")
            << QByteArray("[T]\r\n") << "T" << "FC" << QString::fromUtf8("AUTO NUMERÁVEL")
            << QByteArray("[T]\r\nFC=AUTO NUMER\xC1VEL\r\n");
        QTest::newRow("first of duplicate keys replaced, garbage kept")
            << QByteArray("\x81\x8D junk\r\n[BASE]\r\nIP=1\r\nIP=2\r\n") << "BASE" << "IP" << "3"
            << QByteArray("\x81\x8D junk\r\n[BASE]\r\nIP=3\r\nIP=2\r\n");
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
        ini::IniFile file(path);
        file.WriteString(section, key, value);
        QCOMPARE(contentOf(path), expected);
        QCOMPARE(file.ReadString(section, key), value.trimmed());
    }

    void createdFileIsPrivate()
    {
        const QString path = fileWith(QByteArray());
        ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"), QStringLiteral("x"));
        const QFileDevice::Permissions p = QFile::permissions(path);
        QVERIFY(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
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
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + path + QStringLiteral(": ")) &&
                     message.size() > path.size() + 40,
                 qPrintable(message));
    }

    void unencodableValueRaisesAndLosesNothing()
    {
        const QString path = fileWith(QByteArray("[BASE]\r\nIP=a\r\n"));
        QVERIFY_THROWS_EXCEPTION(sys::Exception, ini::IniFile(path).WriteString(QStringLiteral("BASE"), QStringLiteral("IP"),
                                                                            QString::fromUtf8("中")));
        QCOMPARE(contentOf(path), QByteArray("[BASE]\r\nIP=a\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
