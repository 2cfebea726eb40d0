/*
 * Checks how a column's mask, money flag and rule are stored in Config.dat and read back. The mask
 * lies under the column's name in the table's section and the rule under the same name with an F
 * in front. Cases either write raw bytes with escrever and read them through LerConfigColuna, or
 * store through GravarMascara and GravarRegra and compare the file's bytes with conteudo. The last
 * cases cover a table called BASE, whose section is also the one holding the connection keys.
 */
#include "base/ConfigColunas.h"
#include "ini/IniFile.h"
#include "sys/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TipoRegra = ConfigColuna::TipoRegra;
// Needed for the enum to travel through the test's data columns.
Q_DECLARE_METATYPE(TipoRegra)

// The per-column keys of Config.dat, read and written over a file of the test's own.
class TestConfigColunas : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> pasta_;

    QString caminho() const { return pasta_->filePath(QStringLiteral("Config.dat")); }

    // Replaces the whole file, which is closed on return so that an IniFile opened afterwards sees
    // the bytes. A failed QVERIFY leaves only this helper.
    void escrever(const QByteArray& conteudo)
    {
        QFile arquivo(caminho());
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }

    // Raw bytes, so that comparisons also cover the CR LF line ends and the Windows-1252 encoding.
    // A file that cannot be opened reads as empty.
    QByteArray conteudo() const
    {
        QFile arquivo(caminho());
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

private slots:
    // Replacing the pointer deletes the previous folder, so each case starts without a Config.dat.
    void init() { pasta_ = std::make_unique<QTemporaryDir>(); }

    void readsOneColumn_data()
    {
        QTest::addColumn<QByteArray>("secao");  // the lines of [PEDIDOS]
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<bool>("dinheiro");
        QTest::addColumn<TipoRegra>("regra");
        QTest::newRow("nothing stored") << QByteArray() << "NOME" << "TEXTO" << "" << false << TipoRegra::Nenhuma;
        QTest::newRow("a text mask") << QByteArray("FONE=(00) 0000-0000\r\n") << "FONE" << "TEXTO"
                                     << "(00) 0000-0000" << false << TipoRegra::Nenhuma;
        // The key is found whatever its case, and the blanks around key and value are dropped.
        QTest::newRow("names without case and blanks") << QByteArray(" fone = 00.000-000 \r\n") << "FONE"
                                                       << "TEXTO" << "00.000-000" << false << TipoRegra::Nenhuma;
        // A DATA column with no entry still gets a mask; the next row shows that a stored one
        // replaces it.
        QTest::newRow("DATA's default") << QByteArray() << "NASC" << "DATA" << "00/00/0000" << false
                                        << TipoRegra::Nenhuma;
        QTest::newRow("DATA's stored mask") << QByteArray("NASC=00/00/00\r\n") << "NASC" << "DATA" << "00/00/00"
                                            << false << TipoRegra::Nenhuma;
        // For VALOR the entry only switches the money display on: the mask comes back empty
        // although a text is stored.
        QTest::newRow("VALOR shows money, keeps no mask") << QByteArray("SALDO=R$ ###,##0.00\r\n") << "SALDO"
                                                          << "VALOR" << "" << true << TipoRegra::Nenhuma;
        // FSALDO holds SALDO's rule and does not count as an entry for SALDO, so the money flag
        // stays off.
        QTest::newRow("VALOR without an entry") << QByteArray("FSALDO=CALCULAR\r\n") << "SALDO" << "VALOR" << ""
                                                << false << TipoRegra::Calcular;
        QTest::newRow("document rule") << QByteArray("FCPF=VALIDAR CPF E CNPJ\r\n") << "CPF" << "TEXTO" << ""
                                       << false << TipoRegra::ValidarDocumento;
        // \xC1 is "Á" as a single Windows-1252 byte; UTF-8 would take two.
        QTest::newRow("automatic number, Windows-1252") << QByteArray("FCOD=AUTO NUMER\xC1VEL\r\n") << "COD"
                                                        << "INTEIRO" << "" << false << TipoRegra::AutoNumeravel;
        QTest::newRow("today's date") << QByteArray("FNASC=DATA DO DIA\r\n") << "NASC" << "DATA" << "00/00/0000"
                                      << false << TipoRegra::DataDoDia;
        // Unlike the key names, a rule's text must match in case; in lower case it is no rule, and
        // no error either.
        QTest::newRow("rules compare exactly") << QByteArray("FSALDO=calcular\r\n") << "SALDO" << "VALOR" << ""
                                               << false << TipoRegra::Nenhuma;
        QTest::newRow("no accent, no rule") << QByteArray("FCOD=AUTO NUMERAVEL\r\n") << "COD" << "INTEIRO" << ""
                                            << false << TipoRegra::Nenhuma;
    }

    void readsOneColumn()
    {
        QFETCH(QByteArray, secao);
        QFETCH(QString, coluna);
        QFETCH(QString, palavra);
        QFETCH(QString, mascara);
        QFETCH(bool, dinheiro);
        QFETCH(TipoRegra, regra);
        // The row's lines go last, so they fall under [PEDIDOS]; the [BASE] section before it
        // shows that the right section is searched.
        escrever("[BASE]\r\nIP=localhost\r\n[PEDIDOS]\r\n" + secao);
        const ConfigColuna lida = LerConfigColuna(ini::IniFile(caminho()), QStringLiteral("PEDIDOS"), coluna, palavra);
        QCOMPARE(lida.Mascara, mascara);
        QCOMPARE(lida.Dinheiro, dinheiro);
        QCOMPARE(lida.Regra, regra);
    }

    void writesMaskAndRuleUnderTheirKeys()
    {
        // No file exists yet: the first write has to create both it and the section.
        ini::IniFile config(caminho());
        GravarMascara(config, QStringLiteral("CLIENTES"), QStringLiteral("CPF"), QStringLiteral("000.000.000-00"));
        GravarRegra(config, QStringLiteral("CLIENTES"), QStringLiteral("CODIGO"), Regra::AutoNumeravel);
        // Compared while `config` is still open, so each write must reach the disk at once and not
        // wait for the object's end.
        QCOMPARE(conteudo(), QByteArray("[CLIENTES]\r\nCPF=000.000.000-00\r\nFCODIGO=AUTO NUMER\xC1VEL\r\n"));
        QCOMPARE(LerConfigColuna(config, QStringLiteral("CLIENTES"), QStringLiteral("CODIGO"), QStringLiteral("INTEIRO"))
                     .Regra,
                 TipoRegra::AutoNumeravel);
    }

    void aRuleIsReplacedAndRemoved()
    {
        ini::IniFile config(caminho());
        const QString tabela = QStringLiteral("CLIENTES");
        const QString coluna = QStringLiteral("SALDO");
        const QString palavra = QStringLiteral("VALOR");
        GravarRegra(config, tabela, coluna, Regra::DataDoDia);
        // The second rule takes the place of the first under the same FSALDO key; the final
        // comparison shows a single line.
        GravarRegra(config, tabela, coluna, Regra::Calcular);
        QCOMPARE(LerConfigColuna(config, tabela, coluna, palavra).Regra, TipoRegra::Calcular);
        // An empty text removes the rule, but the key stays in the file as "FSALDO=", which reads
        // back as Nenhuma.
        GravarRegra(config, tabela, coluna, QString());
        QCOMPARE(LerConfigColuna(config, tabela, coluna, palavra).Regra, TipoRegra::Nenhuma);
        QCOMPARE(conteudo(), QByteArray("[CLIENTES]\r\nFSALDO=\r\n"));
    }

    void connectionKeysAreNoMasksOfATableBase_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        // In a table named BASE, columns with these names would share their keys with the
        // connection settings.
        for (const char* chave : {"IP", "TABELA", "REDE", "USUARIO_BANCO", "SENHA_BANCO"})
            QTest::newRow(chave) << "BASE" << chave;
        // The protection must recognise names as loosely as the file's keys are matched, or " base
        // " and "ip " would get past it to the same entry.
        QTest::newRow("names without case and blanks") << " base " << "ip ";
    }

    void connectionKeysAreNoMasksOfATableBase()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        const QByteArray antes("[BASE]\r\nREDE=NAO\r\nIP=localhost\r\nTABELA=/bd/Base.fdb\r\nUSUARIO_BANCO=SYSDBA\r\n"
                               "SENHA_BANCO=segredo\r\n");
        escrever(antes);
        ini::IniFile config(caminho());
        QVERIFY(ChaveDaConexao(tabela, coluna));
        // The refusal has to come before anything is written; the next line proves it by comparing
        // every byte with the original.
        QVERIFY_THROWS_EXCEPTION(sys::Exception, GravarMascara(config, tabela, coluna, QStringLiteral("00.000-000")));
        QCOMPARE(conteudo(), antes);
        // Reading is guarded too: "localhost", stored under IP, must not come back as the column's
        // mask.
        const ConfigColuna lida = LerConfigColuna(config, tabela, coluna, QStringLiteral("TEXTO"));
        QCOMPARE(lida.Mascara, QString());
        QVERIFY(!lida.Dinheiro);
    }

    void otherColumnsOfATableBaseKeepTheirSettings()
    {
        ini::IniFile config(caminho());
        // Both halves must match: FONE is no connection key, and IP is one only in a table named
        // BASE.
        QVERIFY(!ChaveDaConexao(QStringLiteral("BASE"), QStringLiteral("FONE")));
        QVERIFY(!ChaveDaConexao(QStringLiteral("CLIENTES"), QStringLiteral("IP")));
        GravarMascara(config, QStringLiteral("BASE"), QStringLiteral("FONE"), QStringLiteral("(00) 0000-0000"));
        GravarMascara(config, QStringLiteral("CLIENTES"), QStringLiteral("IP"), QStringLiteral("000.000.000-00"));
        // Allowed although IP is protected, because the rule is stored under FIP, which is not a
        // connection key.
        GravarRegra(config, QStringLiteral("BASE"), QStringLiteral("IP"), Regra::Calcular);
        QCOMPARE(LerConfigColuna(config, QStringLiteral("BASE"), QStringLiteral("FONE"), QStringLiteral("TEXTO")).Mascara,
                 QStringLiteral("(00) 0000-0000"));
        QCOMPARE(LerConfigColuna(config, QStringLiteral("BASE"), QStringLiteral("IP"), QStringLiteral("VALOR")).Regra,
                 TipoRegra::Calcular);
    }
};

QTEST_GUILESS_MAIN(TestConfigColunas)
#include "tst_config_colunas.moc"
