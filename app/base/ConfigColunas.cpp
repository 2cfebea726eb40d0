/*
 * Turns the settings file's entries for one table column into a mask, a money flag and a rule, and
 * writes masks and rules back. Both entries sit in the table's section, the rule's key being the
 * column's name with F in front. A table named BASE shares that section with the database
 * connection, so reading skips and writing refuses a mask whose key belongs to the connection.
 */
#include "base/ConfigColunas.h"

#include "base/Configuracao.h"
#include "ini/IniFile.h"
#include "sys/Exception.h"

namespace {

const QString TipoData = QStringLiteral("DATA");
const QString TipoValor = QStringLiteral("VALOR");

QString ChaveDaRegra(const QString& coluna)
{
    return QStringLiteral("F") + coluna;
}

// The match is exact: "calcular" in lower case gives Nenhuma, as does an empty or unknown text.
ConfigColuna::TipoRegra RegraDoTexto(const QString& texto)
{
    using Tipo = ConfigColuna::TipoRegra;
    if (texto == Regra::ValidarDocumento)
        return Tipo::ValidarDocumento;
    if (texto == Regra::Calcular)
        return Tipo::Calcular;
    if (texto == Regra::AutoNumeravel)
        return Tipo::AutoNumeravel;
    if (texto == Regra::DataDoDia)
        return Tipo::DataDoDia;
    return Tipo::Nenhuma;
}

// Names match as the settings file matches them: without case and surrounding blanks.
bool MesmoNome(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ChaveDaConexao(const QString& tabela, const QString& coluna)
{
    if (!MesmoNome(tabela, Configuracao::SecaoBase))
        return false;
    for (const QString& chave : {Configuracao::ChaveRede, Configuracao::ChaveIP, Configuracao::ChaveTabela,
                                 Configuracao::ChaveUsuario, Configuracao::ChaveSenha})
        if (MesmoNome(coluna, chave))
            return true;
    return false;
}

ConfigColuna LerConfigColuna(const ini::IniFile& config, const QString& tabela, const QString& coluna,
                             const QString& palavra)
{
    ConfigColuna lida;
    // Set first, so a stored mask replaces it and an empty entry leaves it standing.
    if (palavra == TipoData)
        lida.Mascara = MascaraDataPadrao;
    // Without this check a column IP of table BASE would take the server's address as its mask.
    const QString mascara = ChaveDaConexao(tabela, coluna) ? QString() : config.ReadString(tabela, coluna);
    if (!mascara.isEmpty()) {
        // For VALOR the stored text only switches Dinheiro on; Mascara stays empty.
        if (palavra == TipoValor)
            lida.Dinheiro = true;
        else
            lida.Mascara = mascara;
    }
    lida.Regra = RegraDoTexto(config.ReadString(tabela, ChaveDaRegra(coluna)));
    return lida;
}

void GravarMascara(ini::IniFile& config, const QString& tabela, const QString& coluna, const QString& mascara)
{
    if (ChaveDaConexao(tabela, coluna))
        throw sys::Exception(
            QString::fromUtf8("A coluna %1 da tabela BASE não pode ter máscara: o nome %1 guarda a conexão com o "
                              "banco de dados no arquivo de configuração. Nada foi gravado.")
                .arg(coluna.trimmed()));
    config.WriteString(tabela, coluna, mascara);
}

void GravarRegra(ini::IniFile& config, const QString& tabela, const QString& coluna, const QString& regra)
{
    config.WriteString(tabela, ChaveDaRegra(coluna), regra);
}
