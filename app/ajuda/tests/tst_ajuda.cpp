#include "ajuda/Ajuda.h"
#include "ajuda/Vitrine.h"
#include "sys/Exception.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

// The help as the build makes it: every window pictured offscreen on the fixture, in one
// page that needs no other file and names every window.
class TestAjuda : public QObject {
    Q_OBJECT

    static QString Modelo()
    {
        QFile arquivo(QStringLiteral(TABLARO_MODELO_AJUDA));
        if (!arquivo.open(QIODevice::ReadOnly))
            qFatal("no help template at %s", TABLARO_MODELO_AJUDA);
        return QString::fromUtf8(arquivo.readAll());
    }

private slots:
    void helpPicturesEveryWindowInOneSelfContainedPage()
    {
        QMap<QString, ajuda::Figura> figuras;
        QString pagina;
        try {
            vitrine::Percorrer([&](const vitrine::Cena& cena) {
                QVERIFY2(!figuras.contains(cena.id), qPrintable(cena.id));
                figuras.insert(cena.id, {cena.titulo, cena.janela.grab().toImage()});
                QCOMPARE(figuras[cena.id].imagem.size(), cena.janela.size());
            });
            pagina = ajuda::Montar(Modelo(), figuras);  // refuses a window not pictured, or one not in the text
        } catch (const sys::Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(
            figuras.keys(),
            QStringList({"alterar_tabela", "backup", "cadastro", "conexao", "configurar_campos", "criar_tabela",
                         "formulario", "login", "menu_exportar", "principal", "proteger_senha", "restore", "sobre"}));

        // Each picture is in the page itself, and decodes to the window it shows.
        static const QRegularExpression embutida(QStringLiteral("<img src=\"data:image/png;base64,([^\"]+)\""));
        int imagens = 0;
        for (const QRegularExpressionMatch& achado : embutida.globalMatch(pagina)) {
            const QImage imagem = QImage::fromData(QByteArray::fromBase64(achado.captured(1).toLatin1()), "PNG");
            QVERIFY(!imagem.isNull() && imagem.width() > 100 && imagem.height() > 100);
            ++imagens;
        }
        QCOMPARE(imagens, figuras.size());
        // Nothing outside the page: no other picture, style sheet, script or address.
        static const QRegularExpression deFora(
            QStringLiteral("src=\"(?!data:)|href=\"(?!#)|<link|<script|url\\(|@import"));
        QVERIFY2(!deFora.match(pagina).hasMatch(), qPrintable(deFora.match(pagina).captured()));

        // The text names every window, and speaks of every key.
        QString texto = pagina;
        texto.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        for (const ajuda::Figura& figura : figuras)
            QVERIFY2(texto.contains(figura.titulo, Qt::CaseInsensitive), qPrintable(figura.titulo));
        for (const char* tecla : {"Insert", "F1", "F2", "F3", "F4", "Esc", "Enter"})
            QVERIFY2(texto.contains(QLatin1String(tecla)), tecla);
    }

    void templateAndPicturesMustAgree()
    {
        const QMap<QString, ajuda::Figura> figuras{
            {QStringLiteral("sobre"), {QStringLiteral("Sobre"), QImage(4, 4, QImage::Format_RGB32)}}};
        QVERIFY(ajuda::Montar(QStringLiteral("<p>") + ajuda::Marcador(QStringLiteral("sobre")), figuras)
                    .startsWith(QStringLiteral("<p><img src=\"data:image/png;base64,")));
        QVERIFY_THROWS_EXCEPTION(sys::Exception, ajuda::Montar(QStringLiteral("<p>nada</p>"), figuras));
        QVERIFY_THROWS_EXCEPTION(
            sys::Exception,
            ajuda::Montar(ajuda::Marcador(QStringLiteral("sobre")) + ajuda::Marcador(QStringLiteral("outra")),
                          figuras));
    }
};

int main(int argc, char* argv[])
{
    vitrine::TelaVirtual(1024, 768);
    QApplication aplicacao(argc, argv);
    TestAjuda teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_ajuda.moc"
