/*
 * Keeps each text in a vector at the index of its day minus primeiro_, growing at either end;
 * unfilled days between hold empty texts.
 */
#include "common/TextosDasDatas.h"

#include <algorithm>

QByteArrayView TextosDasDatas::Texto(qint64 dia) const
{
    const qint64 i = dia - primeiro_;
    return i >= 0 && i < qint64(textos_.size()) ? QByteArrayView(textos_[std::size_t(i)]) : QByteArrayView();
}

QByteArrayView TextosDasDatas::Guardar(qint64 dia, const QByteArray& texto)
{
    if (textos_.empty())
        primeiro_ = dia;
    const qint64 primeiro = std::min(dia, primeiro_);
    const qint64 ultimo = std::max(dia, primeiro_ + qint64(textos_.size()) - 1);
    if (ultimo - primeiro >= MaisDias)
        return texto;
    // With days 100 to 102 kept, day 98 puts two empty texts in front.
    textos_.insert(textos_.begin(), std::size_t(primeiro_ - primeiro), QByteArray());
    textos_.resize(std::size_t(ultimo - primeiro + 1));
    primeiro_ = primeiro;
    return textos_[std::size_t(dia - primeiro_)] = texto;
}
