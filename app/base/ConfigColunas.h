#pragma once

#include <QString>

namespace ini { class IniFile; }

// The column rules as Config.dat stores them ("F" + column), compared exactly.
namespace Regra {
inline const QString ValidarDocumento = QStringLiteral("VALIDAR CPF E CNPJ");
inline const QString Calcular = QStringLiteral("CALCULAR");
inline const QString AutoNumeravel = QString::fromUtf8("AUTO NUMERÁVEL");
inline const QString DataDoDia = QStringLiteral("DATA DO DIA");
} // namespace Regra

// The mask a DATA column gets when Config.dat exists, unless one is stored.
inline const QString MascaraDataPadrao = QStringLiteral("00/00/0000");

// What Config.dat keeps for one column of a table, in the table's section: the mask
// under the column's name, the rule under "F" + the name.
struct ConfigColuna {
    enum class TipoRegra { Nenhuma, ValidarDocumento, Calcular, AutoNumeravel, DataDoDia };

    QString Mascara;        // the edit mask to apply; empty: none
    bool Dinheiro = false;  // a VALOR column with a stored entry shows money (its text is no mask)
    TipoRegra Regra = TipoRegra::Nenhuma;
};

// The settings of column `coluna` of `tabela`, whose type word is `palavra`. A table
// named BASE shares its section with the connection: those keys are never masks.
ConfigColuna LerConfigColuna(const ini::IniFile& config, const QString& tabela, const QString& coluna,
                             const QString& palavra);

// True when the mask of `coluna` of `tabela` would overwrite a connection key.
bool ChaveDaConexao(const QString& tabela, const QString& coluna);
// Write one key each; a file that cannot be written throws with the system's reason.
// A mask under a connection key is refused with a clear message (sys::Exception) before
// anything is written; a rule key ("F" + name) is never one of them.
void GravarMascara(ini::IniFile& config, const QString& tabela, const QString& coluna, const QString& mascara);
void GravarRegra(ini::IniFile& config, const QString& tabela, const QString& coluna, const QString& regra);
