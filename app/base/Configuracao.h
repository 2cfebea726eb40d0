#pragma once

#include "base/Estado.h"

// The connection section of the settings file and the defaults of its keys.
namespace Configuracao {

inline const QString SecaoBase = QStringLiteral("BASE");
inline const QString ChaveRede = QStringLiteral("REDE");
inline const QString ChaveIP = QStringLiteral("IP");
inline const QString ChaveTabela = QStringLiteral("TABELA");
inline const QString ChaveUsuario = QStringLiteral("USUARIO_BANCO");
inline const QString ChaveSenha = QStringLiteral("SENHA_BANCO");

inline const QString UsuarioBancoPadrao = QStringLiteral("SYSDBA");
// The default of SENHA_BANCO; the build sets it (see TABLARO_DEFAULT_DB_PASSWORD).
inline const QString SenhaBancoPadrao = QStringLiteral(TABLARO_DEFAULT_DB_PASSWORD);

// Reads IP, TABELA, USUARIO_BANCO and SENHA_BANCO into the state, when the file exists.
void LerConexao(EstadoAplicacao& estado);
// Why the settings file cannot give a connection (a folder, unreadable, no IP or TABELA
// in [BASE]), for a message that says what to mend; empty when it can. Call after LerConexao.
QString ProblemaConexao(const EstadoAplicacao& estado);
// Writes REDE, IP and TABELA in that order and sets ServidorIP and CaminhoBanco.
void GravarConexao(EstadoAplicacao& estado, const QString& rede, const QString& ip, const QString& tabela);

} // namespace Configuracao
