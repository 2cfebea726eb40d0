#include "ajuda/Vitrine.h"
#include "sys/Exception.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

// Every window and page of the program, on a screen of the size TABLARO_TELA gives
// (1024x600 by default): each one, frame included, within the screen's available area.
// A window that shrank to fit scrolls its content; on a large screen none does.
class TestJanelasNaTela : public QObject {
    Q_OBJECT

public:
    static QSize Tela()
    {
        const QStringList lados = qEnvironmentVariable("TABLARO_TELA", QStringLiteral("1024x600")).split('x');
        return {lados.value(0).toInt(), lados.value(1).toInt()};
    }

private slots:
    void everyWindowFitsTheScreen()
    {
        const bool telaPequena = Tela().height() < 700;  // a large screen needs no scrolling
        QStringList vistas;
        QStringList rolam;
        try {
            vitrine::Percorrer([&](const vitrine::Cena& cena) {
                vistas << cena.id;
                const QWidget& janela = *cena.janela.window();
                const QRect area = janela.screen()->availableGeometry();
                const QRect moldura = janela.frameGeometry();
                QVERIFY2(area.contains(moldura),
                         qPrintable(QStringLiteral("%1: frame %2,%3 %4x%5 outside %6x%7")
                                        .arg(cena.id)
                                        .arg(moldura.x())
                                        .arg(moldura.y())
                                        .arg(moldura.width())
                                        .arg(moldura.height())
                                        .arg(area.width())
                                        .arg(area.height())));
                if (janela.windowType() != Qt::Popup)       // a menu has no frame
                    QVERIFY(moldura != janela.geometry());  // the virtual screen draws frames
                // What does not fit scrolls: nothing is squeezed below its layout.
                const QWidget* conteudo = &janela;
                if (const auto* rolagem = janela.findChild<QScrollArea*>(QStringLiteral("RolagemDaJanela"))) {
                    rolam << cena.id;
                    conteudo = rolagem->widget();
                }
                if (const QLayout* layout = conteudo->layout()) {
                    const QSize minimo = layout->totalMinimumSize();
                    QVERIFY2(conteudo->width() >= minimo.width() && conteudo->height() >= minimo.height(),
                             qPrintable(cena.id));
                }
            });
        } catch (const sys::Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(vistas.size(), 13);
        if (!telaPequena)
            QVERIFY2(rolam.isEmpty(), qPrintable(rolam.join(QLatin1Char(','))));
    }

    // Tab goes through each window's controls as they are seen: rightwards along a row,
    // down the rows, and up again only into a column further right.
    void tabFollowsTheVisualOrder()
    {
        QStringList foraDeOrdem;
        try {
            vitrine::Percorrer([&](const vitrine::Cena& cena) {
                QWidget& janela = *cena.janela.window();
                if (janela.windowType() == Qt::Popup)
                    return;
                QWidget* primeiro = janela.nextInFocusChain();
                QWidget* anterior = nullptr;
                QWidget* atual = primeiro;
                for (int passos = 0; passos < 200; ++passos, atual = atual->nextInFocusChain()) {
                    if (passos > 0 && atual == primeiro)
                        break;
                    if (!(atual->focusPolicy() & Qt::TabFocus) || !atual->isVisibleTo(&janela) || !atual->isEnabled()
                        || atual->window() != &janela || atual->focusProxy())
                        continue;
                    const QRect aqui(atual->mapTo(&janela, QPoint()), atual->size());
                    if (anterior) {
                        const QRect ali(anterior->mapTo(&janela, QPoint()), anterior->size());
                        // Up again only into a column to the right (a form beside a list).
                        const bool acima = aqui.center().y() < ali.top() && aqui.left() <= ali.right();
                        const bool mesmaLinha = aqui.center().y() >= ali.top() && aqui.center().y() <= ali.bottom();
                        if (acima || (mesmaLinha && aqui.center().x() < ali.center().x()))
                            foraDeOrdem << QStringLiteral("%1: %2 -> %3")
                                               .arg(cena.id, anterior->objectName(), atual->objectName());
                    }
                    anterior = atual;
                }
            });
        } catch (const sys::Exception& e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY2(foraDeOrdem.isEmpty(), qPrintable(foraDeOrdem.join(QStringLiteral("; "))));
    }
};

int main(int argc, char* argv[])
{
    const QSize tela = TestJanelasNaTela::Tela();
    vitrine::TelaVirtual(tela.width(), tela.height());
    QApplication aplicacao(argc, argv);
    TestJanelasNaTela teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_janelas_na_tela.moc"
