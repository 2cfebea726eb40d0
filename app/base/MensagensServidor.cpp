#include "base/MensagensServidor.h"

#include "fb/Error.h"

#include <ibase.h>

#include <algorithm>
#include <initializer_list>

namespace MensagensServidor {

namespace {

// The link to the server is gone, or the server cannot be reached at all.
constexpr std::initializer_list<long> SemLigacao = {isc_network_error, isc_net_connect_err, isc_net_read_err,
                                                    isc_net_write_err, isc_conn_lost,     isc_lost_db_connection,
                                                    isc_shutdown,      isc_att_shutdown};

struct Causa {
    std::initializer_list<long> codigos;  // any of them in the status vector
    const char* frase;
};

// The first row with a code of the error wins: the particular causes come before the
// general ones they arrive with (a truncation comes inside an arithmetic exception).
const Causa Causas[] = {
    // The backup and restore jobs' own causes.
    {{isc_gbak_disk_space_ex}, "Acabou o espaço no disco onde o servidor grava o arquivo.\r"},
    {{isc_gbak_missing_bkup_desc, isc_gbak_invalid_data},
     "O arquivo escolhido não é um backup do banco de dados, ou está danificado.\r"},
    {{isc_gbak_db_in_use}, "O banco de dados está em uso por outra conexão; feche-a e tente de novo.\r"},
    {{isc_gbak_open_bkup_error},
     "O servidor não conseguiu abrir o arquivo de backup (a pasta não existe ou o servidor não tem permissão nela).\r"},
    {SemLigacao, "Sem conexão com o servidor de banco de dados: "},
    {{isc_login}, "O usuário ou a senha do banco de dados não conferem (USUARIO_BANCO e SENHA_BANCO em Config.dat).\r"},
    {{isc_io_open_err}, "O arquivo do banco de dados não foi encontrado ou não pôde ser aberto.\r"},
    {{isc_bad_db_format}, "O arquivo indicado não é um banco de dados.\r"},
    {{isc_lock_conflict, isc_update_conflict, isc_deadlock},
     "O registro está sendo alterado por outro usuário; tente de novo.\r"},
    {{isc_unique_key_violation, isc_no_dup}, "Já existe um registro com esse valor num campo que não admite repetição.\r"},
    {{isc_foreign_key}, "O registro está ligado a registros de outra tabela.\r"},
    {{isc_not_valid}, "Um campo obrigatório ficou vazio.\r"},
    {{isc_check_constraint}, "Um valor não atende à regra do seu campo.\r"},
    {{isc_transliteration_failed},
     "Um caractere não existe no conjunto de caracteres do banco de dados (por exemplo € ou um emoji).\r"},
    {{isc_string_truncation}, "Um texto é mais longo do que o tamanho do seu campo.\r"},
    {{isc_date_range_exceeded}, "Uma data está fora do intervalo que o banco de dados aceita.\r"},
    {{isc_convert_error}, "Um valor não é uma data ou um número válido para o seu campo.\r"},
    {{isc_numeric_out_of_range, isc_arith_except}, "Um número está fora do intervalo que o seu campo aceita.\r"},
    {{isc_obj_in_use}, "A tabela está em uso por outra conexão ou janela; feche-a e tente de novo.\r"},
};

} // namespace

QString Frase(const fb::Error& erro)
{
    for (const Causa& causa : Causas)
        for (long codigo : causa.codigos)
            if (erro.hasCode(codigo))
                return QString::fromUtf8(causa.frase);
    return {};
}

bool SemConexao(const fb::Error& erro)
{
    return std::any_of(SemLigacao.begin(), SemLigacao.end(), [&](long codigo) { return erro.hasCode(codigo); });
}

QString Explicar(const sys::Exception& erro)
{
    const auto* doServidor = dynamic_cast<const fb::Error*>(&erro);
    return doServidor ? Frase(*doServidor) + erro.message() : erro.message();
}

} // namespace MensagensServidor
