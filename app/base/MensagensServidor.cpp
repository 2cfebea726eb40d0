/*
 * Explains a caught error in Portuguese for the user, keeping the error's own text after the
 * sentence. Two constant tables pair error codes with sentences; FraseDe scans one of them with a
 * test supplied by its caller, and Texto turns the result into a QString. Explicar is the general
 * entry: it finds the exception's dynamic type, picks the matching Frase overload and appends the
 * original message. The functions share only these constants, so they can be called in any order;
 * the order that matters is that of the rows in the server table.
 */
#include "base/MensagensServidor.h"

#include "fb/Error.h"
#include "sys/FileError.h"

#include <ibase.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>

namespace MensagensServidor {

namespace {

// The link to the server is gone, or the server cannot be reached at all.
constexpr std::initializer_list<long> SemLigacao
    = {isc_network_error, isc_net_connect_err,    isc_net_read_err, isc_net_write_err,
       isc_conn_lost,     isc_lost_db_connection, isc_shutdown,     isc_att_shutdown};

// One row of either table. The list only points at its codes and does not own them, which works
// here because the tables are constants that last as long as the program.
struct Causa {
    std::initializer_list<long> codigos;  // the server's error codes, or the system's error numbers
    const char* frase;
};

// Returns the sentence of the first row in which some code passes `temCodigo`. The test hides the
// difference between a server error, which can carry several codes, and a system error, which has
// one number. For ENOTDIR the disk-full and permission rows fail, and the third row, {ENOENT,
// ENOTDIR}, gives its sentence.
const char* FraseDe(std::initializer_list<Causa> causas, const auto& temCodigo)
{
    // Rows are tried from the top and the scan stops at the first match, so a general row moved
    // above a particular one would hide it.
    for (const Causa& causa : causas)
        if (std::any_of(causa.codigos.begin(), causa.codigos.end(), temCodigo))
            return causa.frase;
    // No row fits: the null pointer becomes an empty text in Texto, so Explicar then shows the
    // original message alone.
    return nullptr;
}

// The server's refusals. The first row with a code of the error wins: the particular
// causes come before the general ones they arrive with (a truncation comes inside an
// arithmetic exception, a NOT NULL refusal inside a failed metadata update).
constexpr std::initializer_list<Causa> CausasDoServidor = {
    // The backup and restore jobs' own causes.
    {{isc_gbak_disk_space_ex}, "Acabou o espaço no disco onde o servidor grava o arquivo.\r"},
    {{isc_gbak_missing_bkup_desc, isc_gbak_invalid_data},
     "O arquivo escolhido não é um backup do banco de dados, ou está danificado.\r"},
    {{isc_gbak_db_in_use}, "O banco de dados está em uso por outra conexão; feche-a e tente de novo.\r"},
    {{isc_gbak_open_bkup_error},
     "O servidor não conseguiu abrir o arquivo de backup (a pasta não existe ou o servidor não tem permissão nela).\r"},
    {SemLigacao,
     "Sem conexão com o servidor de banco de dados: confira se o computador do servidor está ligado, "
     "com o Firebird em execução, e se a rede chega até ele; depois tente de novo.\r"},
    {{isc_login},
     "O usuário ou a senha do banco de dados não conferem: corrija USUARIO_BANCO e SENHA_BANCO na "
     "seção [BASE] de Config.dat.\r"},
    {{isc_cannot_make_not_null},
     "A tabela já tem registros, e eles ficariam vazios no novo campo obrigatório: "
     "inclua o campo sem marcar \"Campo Obrigatório\".\r"},
    {{isc_del_last_field},
     "Uma tabela não pode ficar sem campos: inclua outro campo antes de excluir este, ou "
     "exclua a tabela.\r"},
    {{isc_dependency},
     "Outros objetos do banco de dados (uma visão, um gatilho ou uma chave) dependem deste: "
     "exclua-os ou altere-os primeiro.\r"},
    {{isc_dyn_name_longer},
     "O nome é longo demais: o banco de dados aceita nomes de até 31 caracteres; use um "
     "nome mais curto.\r"},
    {{isc_io_open_err},
     "O arquivo do banco de dados não foi encontrado ou não pôde ser aberto: confira o servidor e "
     "o endereço do banco em \"Configurar Conexão\".\r"},
    {{isc_bad_db_format}, "O arquivo indicado não é um banco de dados.\r"},
    {{isc_lock_conflict, isc_update_conflict, isc_deadlock},
     "O registro está sendo alterado por outro usuário; tente de novo.\r"},
    {{isc_unique_key_violation, isc_no_dup},
     "Já existe um registro com esse valor num campo que não admite repetição: mude o valor e grave de novo.\r"},
    {{isc_foreign_key}, "O registro está ligado a registros de outra tabela.\r"},
    {{isc_not_valid}, "Um campo obrigatório ficou vazio.\r"},
    {{isc_check_constraint}, "Um valor não atende à regra do seu campo.\r"},
    {{isc_transliteration_failed},
     "Um caractere não existe no conjunto de caracteres do banco de dados (por exemplo € ou um emoji).\r"},
    {{isc_string_truncation}, "Um texto é mais longo do que o tamanho do seu campo: encurte-o e grave de novo.\r"},
    {{isc_date_range_exceeded}, "Uma data está fora do intervalo que o banco de dados aceita.\r"},
    {{isc_convert_error}, "Um valor não é uma data ou um número válido para o seu campo.\r"},
    {{isc_numeric_out_of_range, isc_arith_except}, "Um número está fora do intervalo que o seu campo aceita.\r"},
    {{isc_obj_in_use}, "A tabela está em uso por outra conexão ou janela; feche-a e tente de novo.\r"},
};

// The system's file errors, by error number.
constexpr std::initializer_list<Causa> CausasDoSistema = {
    {{ENOSPC}, "O disco está cheio: libere espaço nele (apague ou mova arquivos que não usa) e tente de novo.\r"},
    {{EACCES, EPERM, EROFS},
     "O sistema não dá permissão para gravar ou ler neste arquivo ou pasta: peça essa "
     "permissão ao responsável pelo computador, ou use outra pasta.\r"},
    {{ENOENT, ENOTDIR},
     "O arquivo ou a pasta não existe (foi apagado, movido ou renomeado): confira o caminho e "
     "tente de novo.\r"},
    {{ETXTBSY, EBUSY}, "O arquivo está em uso por outro programa: feche esse programa e tente de novo.\r"},
    {{ENAMETOOLONG}, "O nome do arquivo ou da pasta é longo demais: use um nome mais curto.\r"},
    {{EFBIG},
     "O arquivo passou do tamanho que o sistema permite: grave menos registros (com um filtro) ou em outro "
     "disco.\r"},
    {{EIO}, "O disco falhou ao ler ou gravar: confira o disco (ou o pen drive) e tente de novo.\r"},
};

// The sentences are UTF-8 literals with accents, so they must be decoded as such. A null pointer
// is accepted and gives a null QString, which adds nothing when concatenated.
QString Texto(const char* frase)
{
    return frase ? QString::fromUtf8(frase) : QString();
}

}  // namespace

// Each row asks the error for its codes, so the table's order decides the sentence, not the order
// in which the server reported the codes.
QString Frase(const fb::Error& erro)
{
    return Texto(FraseDe(CausasDoServidor, [&](long codigo) { return erro.hasCode(codigo); }));
}

// The error's single number is compared with each row. No number stands in two rows, so here the
// order of the rows does not change the result.
QString Frase(const sys::FileError& erro)
{
    return Texto(FraseDe(CausasDoSistema, [&](long numero) { return numero == erro.number(); }));
}

// Uses the same list as the connection row of CausasDoServidor, so a code added to SemLigacao
// changes both. True does not guarantee that Frase gives the connection sentence: a backup or
// restore row higher in the table wins if the error carries its code too.
bool SemConexao(const fb::Error& erro)
{
    return std::any_of(SemLigacao.begin(), SemLigacao.end(), [&](long codigo) { return erro.hasCode(codigo); });
}

// Each sentence ends in "\r", which puts the original message on a line of its own. When no
// sentence fits, that message stands without a leading break.
QString Explicar(const sys::Exception& erro)
{
    // The cast is made on a pointer, so another type of exception gives null and the next test
    // runs. It needs the complete class, hence the includes of both error headers.
    if (const auto* doServidor = dynamic_cast<const fb::Error*>(&erro))
        return Frase(*doServidor) + erro.message();
    if (const auto* doSistema = dynamic_cast<const sys::FileError*>(&erro))
        return Frase(*doSistema) + erro.message();
    // Exceptions of the program itself, such as Lixeira::Recusa, end here with their text
    // unchanged.
    return erro.message();
}

}  // namespace MensagensServidor
