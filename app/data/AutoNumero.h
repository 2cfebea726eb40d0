#pragma once

#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "dataset/RecordChange.h"
#include "fb/Error.h"
#include "fb/Query.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace fb {
class Transaction;
}

// The rule "AUTO NUMERÁVEL": a new record shows the largest number stored in its
// column plus one when its insert begins. Several desktops may begin inserts at
// once, so when the record is stored with that number still in place (nobody typed
// another) the number is taken again just before the insert, and taken anew, a
// bounded number of times and without a message, while the server refuses it as a
// repeated value of that column's key. A number the user typed is sent as typed.
//
// Without a key on the column only the fresh reading guards it: two desktops that
// store within the same moment (between one's reading and its commit) still get one
// number twice. A key on the column (the designer's "Chave Primária") closes that.
class AutoNumero {
public:
    // Refusals of a number taken by the rule before the refusal is shown.
    static constexpr int TentativasMaximas = 50;

    // The number for a new record of `tabela` in `coluna` (of the field type `tipo`): the
    // largest stored plus one (1 for an empty column), read through `consulta`, whose
    // statement is replaced. Throws a Portuguese message for a column that holds no whole
    // numbers or whose type holds no larger one. The number counts as the program's own
    // until a record with it is stored.
    std::int64_t Propor(fb::Query& consulta, const QString& tabela, const QString& coluna, dataset::FieldType tipo);

    // Makes the sending of `provedor` take the numbers again, as said above. The
    // provider's transaction must read committed (as the data module's does), so that
    // what every desktop committed is seen.
    void Ligar(dataset::Provider& provedor);

private:
    void AntesDeGravar(dataset::RecordChange& alteracao, const std::vector<fb::Column>& colunas,
                       fb::Transaction& transacao);
    bool DepoisDaRecusa(const fb::Error& recusa, dataset::RecordChange& alteracao, fb::Transaction& transacao,
                        int tentativa);
    void DepoisDeGravar(const dataset::RecordChange& alteracao, bool gravada);
    // The numbered column among `colunas` when `alteracao` inserts into the rule's table
    // with a number the rule gave; -1 otherwise.
    int ColunaDoNumero(const dataset::RecordChange& alteracao, const std::vector<fb::Column>& colunas) const;
    // The largest number stored plus one, read in `transacao`, refused at the type's limit.
    std::int64_t Seguinte(fb::Transaction& transacao) const;
    std::int64_t Seguinte(fb::Query& consulta) const;
    QString InstrucaoDoMaior() const;

    QString tabela_;
    QString coluna_;
    std::int64_t limite_ = 0;
    std::vector<std::int64_t> propostos_;  // numbers shown for inserts whose records are not stored yet
    // While an insert numbered by the rule is sent: its column and the number it showed.
    int colunaEmEnvio_ = -1;
    std::int64_t propostoEmEnvio_ = 0;
};
