#include "common/TextosDasDatas.h"


TextosDasDatasCompartilhados::TextosDasDatasCompartilhados()
    : textos_(std::make_unique<std::atomic<QByteArray*>[]>(std::size_t(2 * MeiaJanela)))
{
}

TextosDasDatasCompartilhados::~TextosDasDatasCompartilhados()
{
    for (qint64 i = 0; i < 2 * MeiaJanela; ++i)
        delete textos_[std::size_t(i)].load(std::memory_order_relaxed);
}

std::atomic<QByteArray*>* TextosDasDatasCompartilhados::lugar(qint64 dia) const
{
    const qint64 centro = centro_.load(std::memory_order_acquire);
    const qint64 i = dia - centro + MeiaJanela;
    return centro != Nenhum && i >= 0 && i < 2 * MeiaJanela ? &textos_[std::size_t(i)] : nullptr;
}

QByteArrayView TextosDasDatasCompartilhados::Texto(qint64 dia) const
{
    const std::atomic<QByteArray*>* const p = lugar(dia);
    const QByteArray* const texto = p ? p->load(std::memory_order_acquire) : nullptr;
    return texto ? QByteArrayView(*texto) : QByteArrayView();
}

QByteArrayView TextosDasDatasCompartilhados::Guardar(qint64 dia, const QByteArray& texto)
{
    qint64 semCentro = Nenhum;
    centro_.compare_exchange_strong(semCentro, dia, std::memory_order_acq_rel);
    std::atomic<QByteArray*>* const p = lugar(dia);
    if (!p)
        return texto;
    auto novo = std::make_unique<QByteArray>(texto);
    QByteArray* antes = nullptr;
    if (p->compare_exchange_strong(antes, novo.get(), std::memory_order_acq_rel))
        return *novo.release();
    return *antes;
}
