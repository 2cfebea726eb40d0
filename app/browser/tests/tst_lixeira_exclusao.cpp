#include "base/Lixeira.h"
#include "dbctrls/DBNavigator.h"
#include "editing/Tela_Cadastro.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QToolButton>
#include <QtTest>

#include <functional>

using navegadorteste::escolher;

namespace {

enum class Caminho { Navegador, TelaCadastro, ExclusaoForcada };

const QString Registros = QStringLiteral("SELECT CODIGO, NOME, OBS FROM CLIENTES ORDER BY CODIGO");
const QString Lixo = QStringLiteral("SELECT TABELA, USUARIO, DESCRICAO FROM LIXEIRA ORDER BY ID");

}  // namespace

Q_DECLARE_METATYPE(Caminho)

// Every way of deleting a record keeps it in the trash in the same transaction: the
// record and its copy are both there, or neither.
class TestLixeiraExclusao : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    navegadorteste::Programa programa_;

    // `antesDeAbrir` runs once the table is there, before the program attaches.
    TfrmForm& abrirClientes(const std::function<void()>& antesDeAbrir = {})
    {
        programa_.db().exec(QStringLiteral(
            "CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), OBS BLOB SUB_TYPE TEXT)"));
        programa_.db().exec(QString::fromUtf8("INSERT INTO CLIENTES VALUES (1, 'JOÃO', 'linha 1\r\nlinha 2')"));
        programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES VALUES (2, 'MARIA', NULL)"));
        if (antesDeAbrir)
            antesDeAbrir();
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        return f;
    }

    // Deletes the first record by `caminho`, answering Yes to its question.
    void excluirOPrimeiro(TfrmForm& f, Caminho caminho)
    {
        DADOS->TABELA.First();
        switch (caminho) {
        case Caminho::Navegador: QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton); break;
        case Caminho::TelaCadastro:
            testsupport::whenModal([](QWidget* janela) {
                if (QTest::qWaitForWindowActive(janela))
                    testsupport::pressKey(Qt::Key_F4);
                janela->close();
            });
            QTest::mouseClick(f.btCad, Qt::LeftButton);
            break;
        case Caminho::ExclusaoForcada:
            f.Tabela->setFocus();
            testsupport::pressKey(Qt::Key_F4);
            break;
        }
    }

    // From now on the server refuses every row written to the trash.
    void recusarLixeira()
    {
        fb::Database& banco = DADOS->Base;
        Lixeira::Garantir(banco);
        programa_.db().exec(QStringLiteral("CREATE EXCEPTION SEM_LIXEIRA 'lixeira recusada pelo teste'"));
        programa_.db().exec(QStringLiteral(
            "CREATE TRIGGER LIXEIRA_RECUSA FOR LIXEIRA BEFORE INSERT AS BEGIN EXCEPTION SEM_LIXEIRA; END"));
    }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
    }
    void cleanup() { programa_.encerrar(); }

    void eachPathKeepsOneCopy_data()
    {
        QTest::addColumn<Caminho>("caminho");
        QTest::addColumn<QString>("descricao");
        const QString lista = QString::fromUtf8("CODIGO = 1\rNOME = JOÃO\rOBS = linha 1\r\nlinha 2");
        QTest::newRow("navigator") << Caminho::Navegador << lista;
        QTest::newRow("entry screen F4") << Caminho::TelaCadastro << lista;
        QTest::newRow("forced deletion F4") << Caminho::ExclusaoForcada << lista;
    }

    // The trash is made on the first deletion; the copy holds every value exactly and
    // the description the question showed; the table keeps out of the user's lists.
    void eachPathKeepsOneCopy()
    {
        QFETCH(Caminho, caminho);
        QFETCH(QString, descricao);
        sys::ScriptedResponder responder;  // the navigator's question takes its default, Ok
        if (caminho == Caminho::ExclusaoForcada)
            responder.answer(sys::ButtonYes);
        TfrmForm& f = abrirClientes();
        const QStringList antes = programa_.consultar(Registros);

        excluirOPrimeiro(f, caminho);

        QCOMPARE(programa_.consultar(Registros), QStringList{"2|MARIA|<null>"});
        QCOMPARE(programa_.consultar(Lixo),
                 QStringList{QStringLiteral("CLIENTES|%1|%2").arg(Lixeira::UsuarioDaMaquina(), descricao)});
        const QStringList registro = programa_.consultar(QStringLiteral("SELECT REGISTRO FROM LIXEIRA"));
        const std::vector<Lixeira::Campo> campos = Lixeira::Decodificar(registro.value(0));
        QCOMPARE(campos.size(), std::size_t(3));
        QCOMPARE(campos[0].tipo, QStringLiteral("INTEGER"));
        QCOMPARE(campos[2].valor, fb::Value(QStringLiteral("linha 1\r\nlinha 2")));

        const qint64 id = programa_.consultar(QStringLiteral("SELECT ID FROM LIXEIRA")).value(0).toLongLong();
        Lixeira::Restaurar(DADOS->Base, id);
        QCOMPARE(programa_.consultar(Registros), antes);
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        QCOMPARE(f.Tabela->findText(QStringLiteral("LIXEIRA")), -1);
    }

    void aRefusedCopyDeletesNothing_data()
    {
        QTest::addColumn<Caminho>("caminho");
        QTest::newRow("navigator") << Caminho::Navegador;
        QTest::newRow("entry screen F4") << Caminho::TelaCadastro;
        QTest::newRow("forced deletion F4") << Caminho::ExclusaoForcada;
    }

    // The server refuses the copy after the row was deleted in the same transaction:
    // the row is still there, the trash empty, and the user is told why in Portuguese.
    void aRefusedCopyDeletesNothing()
    {
        QFETCH(Caminho, caminho);
        sys::ScriptedResponder responder;  // the navigator's question takes its default, Ok
        if (caminho == Caminho::ExclusaoForcada)
            responder.answer(sys::ButtonYes);
        TfrmForm& f = abrirClientes();
        const QStringList antes = programa_.consultar(Registros);
        recusarLixeira();

        excluirOPrimeiro(f, caminho);

        QCOMPARE(programa_.consultar(Registros), antes);
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT COUNT(*) FROM LIXEIRA")), QStringList{"0"});
        const QStringList textos = responder.texts();
        QVERIFY2(textos.size() >= 1, qPrintable(textos.join("|")));
        QVERIFY2(textos.last().startsWith(QString::fromUtf8(
                     "Registro não Excluído. Erro: o registro não pôde ser guardado na lixeira, por isso não foi "
                     "excluído.")),
                 qPrintable(textos.last()));
        QVERIFY2(textos.last().contains(QStringLiteral("lixeira recusada pelo teste")), qPrintable(textos.last()));
    }

    // The server refuses to make the trash on the first deletion: nothing is deleted.
    void aTrashThatCannotBeMadeDeletesNothing_data() { aRefusedCopyDeletesNothing_data(); }

    void aTrashThatCannotBeMadeDeletesNothing()
    {
        QFETCH(Caminho, caminho);
        sys::ScriptedResponder responder;
        if (caminho == Caminho::ExclusaoForcada)
            responder.answer(sys::ButtonYes);
        // An attachment reads the database's DDL triggers when it is made.
        TfrmForm& f = abrirClientes([this] {
            programa_.db().exec(QStringLiteral("CREATE EXCEPTION SEM_TABELAS 'nenhuma tabela nova'"));
            programa_.db().exec(
                QStringLiteral("CREATE TRIGGER SEM_TABELAS BEFORE CREATE TABLE AS BEGIN EXCEPTION SEM_TABELAS; END"));
        });
        const QStringList antes = programa_.consultar(Registros);

        excluirOPrimeiro(f, caminho);

        QCOMPARE(programa_.consultar(Registros), antes);
        const QStringList textos = responder.texts();
        QVERIFY2(!textos.isEmpty()
                     && textos.last().startsWith(
                         QString::fromUtf8("Registro não Excluído. Erro: a lixeira não pôde ser criada. "))
                     && textos.last().contains(QStringLiteral("nenhuma tabela nova")),
                 qPrintable(textos.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestLixeiraExclusao)
#include "tst_lixeira_exclusao.moc"
