#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <memory>
#include <vector>

// The texts of a column of dates by day number, for walks that would make the same
// text for every record of the same day. Days within about 2,900 years of the first
// one kept are kept in a table, the others not at all.
class TextosDasDatas {
public:
    // The kept text of `dia`; empty when there is none.
    QByteArrayView Texto(qint64 dia) const;
    // Keeps `texto` (never empty) as the text of `dia`; gives back where it is kept, or
    // `texto` itself for a day too far from the others.
    QByteArrayView Guardar(qint64 dia, const QByteArray& texto);

private:
    static constexpr qint64 MaisDias = 1 << 20;
    qint64 primeiro_ = 0;
    std::vector<QByteArray> textos_;  // from day primeiro_ on
};

// The same, shared by the threads that walk one column at once: each day's text is
// kept by whichever thread makes it first (two that make it together keep one). Days
// within about 89 years of the first one kept are kept, the others not at all.
class TextosDasDatasCompartilhados {
public:
    TextosDasDatasCompartilhados();
    ~TextosDasDatasCompartilhados();
    TextosDasDatasCompartilhados(const TextosDasDatasCompartilhados&) = delete;
    TextosDasDatasCompartilhados& operator=(const TextosDasDatasCompartilhados&) = delete;

    QByteArrayView Texto(qint64 dia) const;
    QByteArrayView Guardar(qint64 dia, const QByteArray& texto);

private:
    static constexpr qint64 MeiaJanela = 1 << 15;
    static constexpr qint64 Nenhum = -(qint64(1) << 62);
    std::atomic<QByteArray*>* lugar(qint64 dia) const;

    std::atomic<qint64> centro_{Nenhum};
    std::unique_ptr<std::atomic<QByteArray*>[]> textos_;  // from centro_ - MeiaJanela on
};
