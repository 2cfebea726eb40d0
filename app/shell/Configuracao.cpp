/*
 * Keeps the process-wide connection settings in one shared object and moves them to and from the
 * configuration file.
 */
#include "Configuracao.h"

#include "IniFile.h"

#include <QFile>

EstadoAplicacao& Estado()
{
    // Made on the first call, with the default user and password in place until LerConexao
    // replaces them.
    static EstadoAplicacao estado{{}, {}, {}, Configuracao::UsuarioBancoPadrao, Configuracao::SenhaBancoPadrao};
    return estado;
}

namespace Configuracao {

void LerConexao(EstadoAplicacao& estado)
{
    // Without a file the state keeps its present values.
    if (!QFile::exists(estado.ArquivoConfig()))
        return;
    const ini::IniFile config(estado.ArquivoConfig());
    estado.ServidorIP = config.ReadString(SecaoBase, ChaveIP);
    estado.CaminhoBanco = config.ReadString(SecaoBase, ChaveTabela);
    estado.UsuarioBanco = config.ReadString(SecaoBase, ChaveUsuario, UsuarioBancoPadrao);
    estado.SenhaBanco = config.ReadString(SecaoBase, ChaveSenha, SenhaBancoPadrao);
}

// `rede` goes to the file only; user and password are left alone.
void GravarConexao(EstadoAplicacao& estado, const QString& rede, const QString& ip, const QString& tabela)
{
    ini::IniFile config(estado.ArquivoConfig());
    config.WriteString(SecaoBase, ChaveRede, rede);
    config.WriteString(SecaoBase, ChaveIP, ip);
    config.WriteString(SecaoBase, ChaveTabela, tabela);
    estado.ServidorIP = ip;
    estado.CaminhoBanco = tabela;
}

} // namespace Configuracao
