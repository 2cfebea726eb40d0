/*
 * Checks a shared store of date texts keyed by day number, first with eight threads saving and
 * reading the same days, then with a day and a text it does not keep.
 */
#include "common/TextosDasDatas.h"

#include <QtTest>
#include <thread>
#include <vector>

namespace {

QByteArray TextoDoDia(qint64 dia)
{
    // Pads to ten characters, as long as "01/01/2000": 2451545 gives "0002451545".
    return QByteArray::number(dia).rightJustified(10, '0');
}

}  // namespace

class TestTextosDasDatas : public QObject {
    Q_OBJECT

private slots:
    // Threads that keep the same days at once each get the day's text back, and every
    // day reads its own text afterwards.
    void threadsKeepEachDayOnce()
    {
        constexpr qint64 primeiro = 2'451'545;
        constexpr int dias = 2000;
        TextosDasDatasCompartilhados datas;
        std::vector<int> erros(8, 0);
        std::vector<std::jthread> fios;
        for (int f = 0; f < int(erros.size()); ++f)
            fios.emplace_back([&datas, &erros, f] {
                for (int i = 0; i < dias; ++i) {
                    // Even threads go up and odd ones down, crossing midway: at i = 0, days
                    // 2451545 and 2453544.
                    const qint64 dia = primeiro + (f % 2 == 0 ? i : dias - 1 - i);
                    const QByteArray texto = TextoDoDia(dia);
                    erros[std::size_t(f)] += datas.Guardar(dia, texto) != texto;
                    const QByteArrayView lido = datas.Texto(dia);
                    // An empty read is tolerated here; only a different text counts.
                    erros[std::size_t(f)] += !lido.isEmpty() && lido != texto;
                }
            });
        // Destroying the jthreads joins them, so the counts are final before the comparison.
        fios.clear();
        QCOMPARE(erros, std::vector<int>(erros.size(), 0));
        for (qint64 dia = primeiro; dia < primeiro + dias; ++dia)
            QCOMPARE(datas.Texto(dia), TextoDoDia(dia));
    }

    // What is not kept is given back as it came.
    void farDaysAndLongTextsAreNotKept()
    {
        TextosDasDatasCompartilhados datas;
        QCOMPARE(datas.Texto(2'451'545), QByteArrayView());
        QCOMPARE(datas.Guardar(2'451'545, "01/01/2000"), QByteArrayView("01/01/2000"));
        // Ten characters, like the kept text, so only the day can rule it out.
        const QByteArray longe = "31/12/9999";
        QCOMPARE(datas.Guardar(5'373'484, longe).data(), longe.data());
        QCOMPARE(datas.Texto(5'373'484), QByteArrayView());
        // Nineteen characters, two days after the kept one: here the length rules it out.
        const QByteArray longo = "segunda, 03/01/2000";
        QCOMPARE(datas.Guardar(2'451'547, longo).data(), longo.data());
        QCOMPARE(datas.Texto(2'451'547), QByteArrayView());
        QCOMPARE(datas.Texto(2'451'545), QByteArrayView("01/01/2000"));
    }
};

QTEST_APPLESS_MAIN(TestTextosDasDatas)
#include "tst_textos_das_datas.moc"
