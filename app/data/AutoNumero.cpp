#include "data/AutoNumero.h"

#include "dataset/SqlText.h"
#include "fb/Transaction.h"
#include "sys/Exception.h"

#include <ibase.h>

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// The largest value of an integer field type; 0 for a type that holds no whole numbers.
std::int64_t LimiteDoTipo(dataset::FieldType tipo)
{
    switch (tipo) {
    case dataset::FieldType::Smallint: return std::numeric_limits<std::int16_t>::max();
    case dataset::FieldType::Integer: return std::numeric_limits<std::int32_t>::max();
    case dataset::FieldType::Largeint: return std::numeric_limits<std::int64_t>::max();
    default: return 0;
    }
}

bool RepeteAChave(const fb::Error& recusa)
{
    return recusa.hasCode(isc_unique_key_violation) || recusa.hasCode(isc_no_dup);
}

// The server names the key's columns: Problematic key value is ("A" = 1, "COD" = 7).
bool ChaveTemAColuna(const fb::Error& recusa, const QString& coluna)
{
    static const QRegularExpression valor(QStringLiteral("Problematic key value is \\((.*)\\)"));
    const QRegularExpressionMatch achado = valor.match(recusa.message());
    if (!achado.hasMatch())
        return false;
    QString nome = coluna;
    nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return achado.captured(1).contains(QLatin1Char('"') + nome + QStringLiteral("\" ="));
}

// The reading failed already: that failure is the one the user hears of.
void FecharDepoisDaFalha(fb::Query& consulta)
{
    try {
        consulta.close();
    } catch (const sys::Exception&) {
    }
}

}  // namespace

std::int64_t AutoNumero::Propor(fb::Query& consulta, const QString& tabela, const QString& coluna,
                                dataset::FieldType tipo)
{
    if (tabela != tabela_ || coluna != coluna_)
        propostos_.clear();
    tabela_ = tabela;
    coluna_ = coluna;
    limite_ = LimiteDoTipo(tipo);
    consulta.close();
    consulta.setSql(InstrucaoDoMaior());
    consulta.prepare();  // an unknown column is the server's refusal, as before the type is looked at
    if (limite_ == 0)
        throw sys::Exception(
            QString::fromUtf8("O campo %1 não é um campo inteiro e não pode ser numerado automaticamente").arg(coluna));
    const std::int64_t numero = Seguinte(consulta);
    propostos_.push_back(numero);
    return numero;
}

QString AutoNumero::InstrucaoDoMaior() const
{
    return QStringLiteral("select max(") + dataset::sqltext::name(coluna_) + QStringLiteral(") from ")
        + dataset::sqltext::name(tabela_);
}

std::int64_t AutoNumero::Seguinte(fb::Query& consulta) const
{
    consulta.open();
    std::int64_t maior = 0;
    try {
        consulta.next();
        maior = consulta.isNull(0) ? 0 : consulta.asInt64(0);
    } catch (const sys::Exception&) {
        FecharDepoisDaFalha(consulta);
        throw;
    }
    // Closing may end the transaction the reading started (a commit), and that can fail
    // (the link cut): outside any destructor, so the failure reaches the user.
    consulta.close();
    if (maior >= limite_)
        throw sys::Exception(QString::fromUtf8("O campo %1 não comporta um número maior que %2: o registro não pode "
                                               "ser numerado automaticamente")
                                 .arg(coluna_)
                                 .arg(limite_));
    return maior + 1;
}

std::int64_t AutoNumero::Seguinte(fb::Transaction& transacao) const
{
    fb::Query consulta(transacao.defaultDatabase(), &transacao);
    consulta.setSql(InstrucaoDoMaior());
    return Seguinte(consulta);
}

void AutoNumero::Ligar(dataset::Provider& provedor)
{
    provedor.SetBeforeUpdateRecord(
        [this](dataset::RecordChange& alteracao, const std::vector<fb::Column>& colunas, fb::Transaction& transacao) {
            AntesDeGravar(alteracao, colunas, transacao);
        });
    provedor.SetOnUpdateError([this](const fb::Error& recusa, dataset::RecordChange& alteracao,
                                     const std::vector<fb::Column>&, fb::Transaction& transacao, int tentativa) {
        return DepoisDaRecusa(recusa, alteracao, transacao, tentativa);
    });
    provedor.SetAfterUpdateRecord(
        [this](const dataset::RecordChange& alteracao, bool gravada) { DepoisDeGravar(alteracao, gravada); });
}

int AutoNumero::ColunaDoNumero(const dataset::RecordChange& alteracao, const std::vector<fb::Column>& colunas) const
{
    if (alteracao.kind != dataset::RecordChange::Kind::Insert || coluna_.isEmpty())
        return -1;
    for (int c = 0; c < int(colunas.size()); ++c) {
        const fb::Column& coluna = colunas[std::size_t(c)];
        if (coluna.relation != tabela_ || coluna.field != coluna_)
            continue;
        const auto* numero = std::get_if<std::int64_t>(&alteracao.newValues[std::size_t(c)]);
        const bool proposto = numero && std::find(propostos_.begin(), propostos_.end(), *numero) != propostos_.end();
        return proposto ? c : -1;
    }
    return -1;
}

// What another desktop committed since the insert began counts: the number is read again.
void AutoNumero::AntesDeGravar(dataset::RecordChange& alteracao, const std::vector<fb::Column>& colunas,
                               fb::Transaction& transacao)
{
    colunaEmEnvio_ = ColunaDoNumero(alteracao, colunas);
    if (colunaEmEnvio_ < 0)
        return;
    std::int64_t& numero = std::get<std::int64_t>(alteracao.newValues[std::size_t(colunaEmEnvio_)]);
    propostoEmEnvio_ = numero;
    numero = Seguinte(transacao);
}

// A number refused as a repeat was taken by another desktop whose record is not
// committed yet (the reading cannot see it) or just was: the next one is tried,
// beyond both the refused number and the largest now seen.
bool AutoNumero::DepoisDaRecusa(const fb::Error& recusa, dataset::RecordChange& alteracao, fb::Transaction& transacao,
                                int tentativa)
{
    if (colunaEmEnvio_ < 0 || tentativa > TentativasMaximas || !RepeteAChave(recusa)
        || !ChaveTemAColuna(recusa, coluna_))
        return false;
    std::int64_t& numero = std::get<std::int64_t>(alteracao.newValues[std::size_t(colunaEmEnvio_)]);
    if (numero >= limite_)
        return false;
    numero = std::max(Seguinte(transacao), numero + 1);
    return true;
}

// A stored record's number is no longer the program's proposal: typed again into
// another record, it is the user's. A refused record keeps the number it showed.
void AutoNumero::DepoisDeGravar(const dataset::RecordChange&, bool gravada)
{
    if (colunaEmEnvio_ >= 0 && gravada)
        std::erase(propostos_, propostoEmEnvio_);
    colunaEmEnvio_ = -1;
}
