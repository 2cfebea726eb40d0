/*
 * Keeps one short text per day in a table that several threads fill and read without a lock. Texto
 * gives an empty view until a day's text is complete; Guardar makes the table on first use, then
 * claims the day's place and fills it.
 */
#include "common/TextosDasDatas.h"

#include <cstring>
#include <memory>

TextosDasDatasCompartilhados::~TextosDasDatasCompartilhados()
{
    delete[] lugares_.load(std::memory_order_relaxed);
}

TextosDasDatasCompartilhados::Lugar* TextosDasDatasCompartilhados::lugar(qint64 dia) const
{
    // The table is read before the centre: lugares() sets centro_ first, so a table seen here has
    // its centre.
    Lugar* const todos = lugares_.load(std::memory_order_acquire);
    const qint64 i = dia - centro_.load(std::memory_order_acquire) + MeiaJanela;
    return todos && i >= 0 && i < 2 * MeiaJanela ? &todos[i] : nullptr;
}

// The places, centred on the first day kept by any thread.
TextosDasDatasCompartilhados::Lugar* TextosDasDatasCompartilhados::lugares(qint64 dia)
{
    if (Lugar* const todos = lugares_.load(std::memory_order_acquire))
        return todos;
    qint64 semCentro = Nenhum;
    centro_.compare_exchange_strong(semCentro, dia, std::memory_order_acq_rel);
    auto novos = std::make_unique<Lugar[]>(std::size_t(2 * MeiaJanela));
    Lugar* antes = nullptr;
    // The thread that loses this exchange frees its own table and uses the winner's.
    if (lugares_.compare_exchange_strong(antes, novos.get(), std::memory_order_acq_rel))
        return novos.release();
    return antes;
}

QByteArrayView TextosDasDatasCompartilhados::Texto(qint64 dia) const
{
    const Lugar* const p = lugar(dia);
    const std::uint8_t tamanho = p ? p->tamanho.load(std::memory_order_acquire) : 0;
    return tamanho == 0 || tamanho == Escrevendo ? QByteArrayView() : QByteArrayView(p->bytes, tamanho);
}

// A text that is not kept comes back as a view of `texto`, valid only while the caller's array
// lives.
QByteArrayView TextosDasDatasCompartilhados::Guardar(qint64 dia, const QByteArray& texto)
{
    if (texto.isEmpty() || texto.size() > MaiorTexto)
        return texto;
    lugares(dia);
    Lugar* const p = lugar(dia);
    if (!p)
        return texto;
    std::uint8_t antes = 0;
    if (!p->tamanho.compare_exchange_strong(antes, Escrevendo, std::memory_order_acquire))
        return antes == Escrevendo ? QByteArrayView(texto) : QByteArrayView(p->bytes, antes);
    std::memcpy(p->bytes, texto.constData(), std::size_t(texto.size()));
    // The size goes last, with release, so whoever reads it finds the bytes whole.
    p->tamanho.store(std::uint8_t(texto.size()), std::memory_order_release);
    return QByteArrayView(p->bytes, texto.size());
}
