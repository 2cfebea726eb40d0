#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <cstdint>

// The texts of a column of dates by day number, for walks that would make the same
// text for every record of the same day, shared by the threads that walk one column
// at once: each day's text is kept by whichever thread makes it first (two that make
// it together keep one). Days within about 89 years of the first one kept are kept,
// the others not at all; so is a text longer than any date's.
class TextosDasDatasCompartilhados {
public:
    TextosDasDatasCompartilhados() = default;
    ~TextosDasDatasCompartilhados();
    TextosDasDatasCompartilhados(const TextosDasDatasCompartilhados&) = delete;
    TextosDasDatasCompartilhados& operator=(const TextosDasDatasCompartilhados&) = delete;

    QByteArrayView Texto(qint64 dia) const;
    QByteArrayView Guardar(qint64 dia, const QByteArray& texto);

private:
    static constexpr qint64 MeiaJanela = 1 << 15;
    static constexpr qint64 Nenhum = -(qint64(1) << 62);
    static constexpr qsizetype MaiorTexto = 15;
    static constexpr std::uint8_t Escrevendo = 0xFF;

    // A day's text in place, read in one look: its size once written (Escrevendo while
    // a thread writes it, 0 before).
    struct Lugar {
        std::atomic<std::uint8_t> tamanho{0};
        char bytes[MaiorTexto];
    };

    Lugar* lugar(qint64 dia) const;
    Lugar* lugares(qint64 dia);

    std::atomic<qint64> centro_{Nenhum};
    std::atomic<Lugar*> lugares_{nullptr};  // from centro_ - MeiaJanela on, made for the first day kept
};
