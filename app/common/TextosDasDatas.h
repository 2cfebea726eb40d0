#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <memory>

// The texts of a column of dates by day number, for walks that would make the same
// text for every record of the same day, shared by the threads that walk one column
// at once: each day's text is kept by whichever thread makes it first (two that make
// it together keep one). Days within about 89 years of the first one kept are kept,
// the others not at all.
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
