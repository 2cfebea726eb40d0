/*
 * Holds the one application state and moves the connection settings between it and the BASE
 * section of the settings file. Reading fills the state and then narrows the file's permissions if
 * it stores a password; the check for problems looks at the file and at the state already read, so
 * it depends on that reading having come first. Writing changes the file before the state.
 */
#include "base/Configuracao.h"

#include "ini/IniFile.h"

#include <QFile>
#include <QFileInfo>

EstadoAplicacao& Estado()
{
    // The default user and password are set here because LerConexao returns early when there is no
    // file, and a first database creation still needs them.
    static EstadoAplicacao estado{{}, {}, {}, Configuracao::UsuarioBancoPadrao, Configuracao::SenhaBancoPadrao};
    return estado;
}

namespace Configuracao {

namespace {

// A key written empty means its default, as a missing one does.
QString LerOuPadrao(const ini::IniFile& config, const QString& chave, const QString& padrao)
{
    const QString valor = config.ReadString(SecaoBase, chave);
    return valor.isEmpty() ? padrao : valor;
}

// A file holding the database password is its owner's alone, also when written by hand.
void ProtegerSenha(const ini::IniFile& config)
{
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile arquivo(config.path());
    // A file without a stored password, or already closed to group and others, is left alone; one
    // with mode 644 and a password becomes 600.
    if (!(arquivo.permissions() & outros) || config.ReadString(SecaoBase, ChaveSenha).isEmpty())
        return;
    // A failure only warns, so the connection read just before stays usable.
    if (!arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qWarning("Config.dat holds the database password and could not be made private: %s",
                 qUtf8Printable(arquivo.errorString()));
}

} // namespace

void LerConexao(EstadoAplicacao& estado)
{
    if (!QFile::exists(estado.ArquivoConfig()))
        return;
    const ini::IniFile config(estado.ArquivoConfig());
    estado.ServidorIP = config.ReadString(SecaoBase, ChaveIP);
    estado.CaminhoBanco = config.ReadString(SecaoBase, ChaveTabela);
    estado.UsuarioBanco = LerOuPadrao(config, ChaveUsuario, UsuarioBancoPadrao);
    estado.SenhaBanco = LerOuPadrao(config, ChaveSenha, SenhaBancoPadrao);
    ProtegerSenha(config);
}

QString ProblemaConexao(const EstadoAplicacao& estado)
{
    const QFileInfo arquivo(estado.ArquivoConfig());
    const QString mendar = QString::fromUtf8("; refaça a conexão em \"Configurar Conexão\" ou crie o banco de dados "
                                             "em \"Criar e Alterar Tabelas\".");
    // Tested before readability, since a folder can be readable too.
    if (arquivo.isDir())
        return QString::fromUtf8(": %1 é uma pasta, não um arquivo de configuração").arg(arquivo.filePath()) + mendar;
    if (!arquivo.isReadable())
        return QString::fromUtf8(": %1 não pode ser lido (sem permissão)").arg(arquivo.filePath()) + mendar;
    if (estado.ServidorIP.isEmpty() || estado.CaminhoBanco.isEmpty())
        return QString::fromUtf8(": %1 não indica o servidor e o banco de dados (IP e TABELA na seção [BASE])")
                   .arg(arquivo.filePath())
            + mendar;
    return {};
}

void GravarConexao(EstadoAplicacao& estado, const QString& rede, const QString& ip, const QString& tabela)
{
    ini::IniFile config(estado.ArquivoConfig());
    config.WriteString(SecaoBase, ChaveRede, rede);
    config.WriteString(SecaoBase, ChaveIP, ip);
    config.WriteString(SecaoBase, ChaveTabela, tabela);
    // Reached only after all three writes, so one that throws leaves the state on the previous
    // connection.
    estado.ServidorIP = ip;
    estado.CaminhoBanco = tabela;
}

} // namespace Configuracao
