/*
 * Checks the backup reminder in two halves: the sentence and the late flag that Lembrete derives
 * from two moments, and the moment that UltimoBackupProvado finds in a folder. The first half
 * passes fixed times, so the results don't depend on the day of the run. The second builds real
 * files in a temporary folder, each with its modification time set by hand.
 */
#include "base/ConferenciaBackup.h"
#include "base/LembreteBackup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The reminder's words and colour through a clock the test sets, and which backups of
// the folder count as proven.
class TestLembreteBackup : public QObject {
    Q_OBJECT

    static void Escrever(const QString& caminho, const QByteArray& conteudo, const QDateTime& quando)
    {
        QFile arquivo(caminho);
        // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
        // goes on.
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        QVERIFY(arquivo.flush());  // before the time, or the close's write sets it again
        QVERIFY(arquivo.setFileTime(quando, QFileDevice::FileModificationTime));
    }

    // A backup of `conteudo` whose proof was written at `quando`; `tamanho` the proof's.
    static void Backup(const QString& pasta, const QString& nome, const QDateTime& quando, qint64 tamanho = 4)
    {
        const QString arquivo = pasta + QLatin1Char('/') + nome;
        // The file has four bytes, which is why the default size in the proof is 4; another number
        // makes the proof disagree with its file.
        Escrever(arquivo, QByteArray("1234"), quando);
        const ConferenciaBackup prova{tamanho, QByteArray(64, 'a'), {{QStringLiteral("T"), 1}}};
        Escrever(ArquivoConferencia(arquivo), TextoConferencia(prova), quando);
    }

private slots:
    void dayCount_data()
    {
        QTest::addColumn<QDateTime>("agora");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("atrasado");
        const QDate dia(2010, 3, 5);
        QTest::newRow("the same day") << QDateTime(dia, QTime(23, 59)) << QString::fromUtf8("Último backup: há 0 dias")
                                      << false;
        // Calendar days count, not hours: from 10:00 to 00:01 is about 14 hours, yet the text says
        // 1 day.
        QTest::newRow("past midnight") << QDateTime(dia.addDays(1), QTime(0, 1))
                                       << QString::fromUtf8("Último backup: há 1 dia") << false;
        QTest::newRow("seven days") << QDateTime(dia.addDays(7), QTime(12, 0))
                                    << QString::fromUtf8("Último backup: há 7 dias") << false;
        // Late starts after seven days. At 08:00 on the eighth day only 7 days and 22 hours have
        // passed, so counting elapsed time would still say 7.
        QTest::newRow("eight days") << QDateTime(dia.addDays(8), QTime(8, 0))
                                    << QString::fromUtf8("Último backup: há 8 dias") << true;
        // A backup dated after the present gives 0 days, not a negative number.
        QTest::newRow("clock set back") << QDateTime(dia.addDays(-2), QTime(8, 0))
                                        << QString::fromUtf8("Último backup: há 0 dias") << false;
    }

    void dayCount()
    {
        QFETCH(QDateTime, agora);
        QFETCH(QString, texto);
        QFETCH(bool, atrasado);
        const LembreteBackup lembrete = Lembrete(QDateTime(QDate(2010, 3, 5), QTime(10, 0)), agora);
        QCOMPARE(lembrete.texto, texto);
        QCOMPARE(lembrete.atrasado, atrasado);
    }

    void noBackupIsLate()
    {
        const LembreteBackup lembrete = Lembrete(std::nullopt, QDateTime::currentDateTime());
        QCOMPARE(lembrete.texto, QString::fromUtf8("Último backup: nenhum"));
        QVERIFY(lembrete.atrasado);
    }

    // Only a backup with a proof of its own size counts; the newest of those.
    void newestProvenBackup()
    {
        QTemporaryDir pasta;
        const QDateTime antigo(QDate(2010, 3, 1), QTime(9, 0));
        const QDateTime recente(QDate(2010, 3, 4), QTime(9, 0));
        // An empty folder gives no moment at all, the value that noBackupIsLate passes on.
        QCOMPARE(UltimoBackupProvado(pasta.path()), std::nullopt);
        Backup(pasta.path(), QStringLiteral("a.fbk"), antigo);
        // The proof says 99 bytes and the file has 4. Each rejected file is newer than b.fbk, so
        // accepting any of them by mistake would change the result.
        Backup(pasta.path(), QStringLiteral("cortado.fbk"), recente.addDays(1), 99);  // cut short since
        Escrever(pasta.filePath(QStringLiteral("sem-prova.fbk")), "1234", recente.addDays(2));
        Backup(pasta.path(), QStringLiteral("b.fbk"), recente);
        Escrever(pasta.filePath(QStringLiteral("estragado.fbk")), "1234", recente.addDays(3));
        Escrever(pasta.filePath(QStringLiteral("estragado.fbk.conferencia")), "lixo", recente.addDays(3));

        QCOMPARE(UltimoBackupProvado(pasta.path()), std::optional<QDateTime>(recente));
    }
};

QTEST_GUILESS_MAIN(TestLembreteBackup)
#include "tst_lembrete_backup.moc"
