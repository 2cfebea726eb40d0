/*
 * Computes the contents of a bench row from its index and the row count alone, without shared
 * state, so rows can be made in any order. GeneratedRow seeds a RowRandom with the index and draws
 * the columns from it one after another, picking names, cities and memo sentences from the fixed
 * lists. The order of the draws is part of the result: adding, removing or moving one changes the
 * later values of the row. Such a change calls for a new RowsVersion in the loader, or old
 * databases would be reused.
 */
#include "BenchRows.h"

#include <array>
#include <string_view>

namespace bench {

namespace {

// The size is written out, so a missing entry would still compile and leave an empty text for pick
// to return. Some names stand both with and without their accent, such as JOSÉ and JOSE.
constexpr std::array<std::string_view, 40> FirstNames = {
    "JOÃO",    "JOSÉ",     "JOSE",    "ANTÔNIO",  "MARIA",    "ÂNGELA",  "CLÁUDIA",  "SÉRGIO",
    "MÁRCIO",  "CONCEIÇÃO", "INÊS",   "LUÍS",     "VITÓRIA",  "LÚCIA",   "FÁBIO",    "OTÁVIO",
    "ÉLIDA",   "ÍRIS",     "ROGÉRIO", "PATRÍCIA", "MÔNICA",   "CÉLIA",   "ANA",      "PAULO",
    "PEDRO",   "FRANCISCO", "RAIMUNDA", "BEATRIZ", "GONÇALO",  "ÁLVARO",  "ALVARO",   "EDUARDO",
    "HELENA",  "SIMÃO",    "TÂNIA",   "NATÁLIA",  "ÍCARO",    "ZÉLIA",   "EMÍLIA",   "RÚBEN"};

// The longest name the lists can give is 9 + 1 + 10 + 1 + 3 + 1 + 10 = 35 characters, within the
// 50 of NOME.
constexpr std::array<std::string_view, 30> Surnames = {
    "SILVA",     "SANTOS",   "OLIVEIRA",  "SOUZA",    "CONCEIÇÃO", "ARAÚJO",   "GONÇALVES", "FALCÃO",
    "MAGALHÃES", "SIMÕES",   "BRANDÃO",   "PEREIRA",  "GUIMARÃES", "ASSUNÇÃO", "LOPES",     "CÂMARA",
    "ROMÃO",     "ESTÊVÃO",  "LEÃO",      "AZEVEDO",  "BARBOSA",   "CARVALHO", "RIBEIRO",   "FERNANDES",
    "GOMES",     "MARTINS",  "ROCHA",     "DIAS",     "NASCIMENTO", "LIMA"};

constexpr std::array<std::string_view, 5> Particles = {"DA", "DE", "DOS", "DAS", "DO"};

constexpr std::array<std::string_view, 32> Cities = {
    "SÃO PAULO",   "RIO DE JANEIRO", "BELO HORIZONTE", "BELÉM",      "MACEIÓ",      "FLORIANÓPOLIS",
    "GOIÂNIA",     "CUIABÁ",         "VITÓRIA",        "JOÃO PESSOA", "NITERÓI",     "RIBEIRÃO PRETO",
    "JUNDIAÍ",     "SÃO LUÍS",       "MACAPÁ",         "TERESINA",   "PARANAGUÁ",   "ITAJAÍ",
    "CAMAÇARI",    "MOSSORÓ",        "ARACAJU",        "MANAUS",     "CURITIBA",    "PORTO ALEGRE",
    "RECIFE",      "SALVADOR",       "FORTALEZA",      "NATAL",      "BRASÍLIA",    "ANÁPOLIS",
    "VÁRZEA GRANDE", "SÃO JOSÉ DOS CAMPOS"};

constexpr std::array<std::string_view, 16> MemoSentences = {
    "Cliente desde março de 2009; prefere contato por telefone.",
    "Pagamento em três parcelas, sem juros.",
    "Endereço de entrega diferente do endereço de cobrança.",
    "Solicitou orçamento para manutenção preventiva.",
    "Não ligar após as 18h; falar com a secretária.",
    "Atenção: cadastro revisado pela gerência em agosto.",
    "Observação: nota fiscal emitida em nome da empresa.",
    "Aguardando confirmação do depósito bancário.",
    "Preferência por atendimento às sextas-feiras pela manhã.",
    "Histórico de compras regular, sem pendências financeiras.",
    "Informou mudança de endereço para o interior do estado.",
    "Pediu cópia do contrato e da última fatura.",
    "Crédito aprovado até o limite de R$ 5.000,00.",
    "Enviar catálogo atualizado com a tabela de preços.",
    "Reclamação resolvida; cliente satisfeito com a solução.",
    "Cobrança devolvida; conferir o número da conta-corrente."};

// The longest sentence has 58 characters, so a memo reaches at most 7 * 58 + 6 blanks = 412, which
// the loader's 450-character parameter can take.
constexpr int MaxMemoSentences = 7;
// Used as an exclusive bound: offsets run from 0 to 25566, which is 1940-01-01 to 2009-12-30.
constexpr int DaysInSeventyYears = 25567;
constexpr std::int64_t LargestValueCents = 100'000'000;  // up to 999.999,99

// A stream of pseudo-random words seeded by the row (splitmix64): the same row
// gets the same values on every run and every machine. The seed itself is mixed,
// so that the streams of neighbouring rows do not overlap.
class RowRandom {
public:
    explicit RowRandom(std::int64_t index) : state_(mixed(std::uint64_t(index) + 0x5851F42D4C957F2Dull)) {}

    std::uint64_t next() { return mixed(state_ += 0x9E3779B97F4A7C15ull); }
    // Gives 0 to n - 1; n must not be 0.
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
    // True about once in `n` draws.
    bool oneIn(unsigned n) { return next() % n == 0; }

private:
    // Each step can be undone, so different inputs give different outputs and no two rows start
    // from the same state.
    static std::uint64_t mixed(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state_;
};

template <std::size_t N>
std::string_view pick(RowRandom& random, const std::array<std::string_view, N>& list)
{
    return list[random.below(N)];
}

// Half of the names get a particle and a second surname. The parts are drawn in separate
// statements because C++ leaves the evaluation order within one + expression open, and another
// compiler could then produce other names.
std::string personName(RowRandom& random)
{
    std::string name(pick(random, FirstNames));
    name += ' ';
    name += pick(random, Surnames);
    if (random.oneIn(2)) {
        name += ' ';
        name += pick(random, Particles);
        name += ' ';
        name += pick(random, Surnames);
    }
    return name;
}

std::string memo(RowRandom& random)
{
    std::string text;
    // One to seven sentences; the same one may come up more than once.
    const std::size_t sentences = 1 + random.below(MaxMemoSentences);
    for (std::size_t i = 0; i < sentences; ++i) {
        if (!text.empty())
            text += ' ';
        text += pick(random, MemoSentences);
    }
    return text;
}

} // namespace

BenchRow GeneratedRow(std::int64_t index, std::int64_t rowCount)
{
    RowRandom random(index);
    BenchRow row;
    // The index plus one has to fit in 32 bits.
    row.codigo = std::int32_t(index + 1);
    // The last row makes no draw for its name and cannot get a null one. Its other columns
    // therefore differ from those the same index has in a longer table.
    if (index == rowCount - 1)
        row.nome = LastRowName;
    else if (!random.oneIn(50))
        row.nome = personName(random);
    if (!random.oneIn(50))
        row.cidade = std::string(pick(random, Cities));
    if (!random.oneIn(50)) {
        const std::int64_t cents = std::int64_t(random.next() % LargestValueCents);
        // About one amount in twenty is negative. The sign is drawn after the amount.
        row.valorCentavos = random.oneIn(20) ? -cents : cents;
    }
    if (!random.oneIn(50))
        row.nascDias = int(random.below(DaysInSeventyYears));
    if (!random.oneIn(3))
        row.obs = memo(random);
    return row;
}

} // namespace bench
