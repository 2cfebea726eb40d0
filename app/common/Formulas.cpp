#include "common/Formulas.h"

#include "data/Estado.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Processes.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace {

// Wide enough for any count of 64-bit amounts the cache can hold.
using Total = __int128;

// The decimals a column's values are added at: its own for exact numbers, none for
// integers, four (as money is read) for floating point and number texts.
int CasasDaSoma(const dataset::Field& campo)
{
    using dataset::FieldType;
    if (campo.Digits() > 0)
        return campo.Digits();
    switch (campo.DataType()) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
    case FieldType::Word:
    case FieldType::AutoInc: return 0;
    default: return 4;
    }
}

Total PotenciaDeDez(int casas)
{
    Total potencia = 1;
    for (int i = 0; i < casas; ++i)
        potencia *= 10;
    return potencia;
}

// Units of `casas` decimals as cents, rounded half away from zero.
Total Centavos(Total unidades, int casas)
{
    if (casas <= 2)
        return unidades * PotenciaDeDez(2 - casas);
    const Total divisor = PotenciaDeDez(casas - 2);
    const Total magnitude = unidades < 0 ? -unidades : unidades;
    const Total centavos = magnitude / divisor + (2 * (magnitude % divisor) >= divisor ? 1 : 0);
    return unidades < 0 ? -centavos : centavos;
}

bool Pontuacao(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/');
}

QString SemPontuacao(const QString& texto)
{
    QString digitos = texto;
    digitos.removeIf(Pontuacao);
    return digitos;
}

QChar Caractere(QChar c) { return c; }
QChar Caractere(char latin1) { return QLatin1Char(latin1); }

// `texto` (a QStringView, or Latin-1 bytes as the cache keeps them) without its
// literals equals `digitos`, compared without making a copy.
template <typename Texto>
bool MesmoDocumento(Texto texto, QStringView digitos)
{
    qsizetype j = 0;
    for (const auto unidade : texto) {
        const QChar c = Caractere(unidade);
        if (Pontuacao(c))
            continue;
        if (j == digitos.size() || digitos[j] != c)
            return false;
        ++j;
    }
    return j == digitos.size();
}

// The digit at `posicao` (1-based), read as an integer: anything else, a missing
// character included, is the conversion error.
int Digito(const QString& texto, int posicao)
{
    const QString caractere = texto.mid(posicao - 1, 1);
    if (caractere.isEmpty() || caractere[0] < QLatin1Char('0') || caractere[0] > QLatin1Char('9'))
        throw sys::Exception(QStringLiteral("'%1' is not a valid integer value").arg(caractere));
    return caractere[0].unicode() - '0';
}

// 11 - (weighted sum mod 11); 10 and 11 become 0.
template <std::size_t N>
int DigitoVerificador(const std::array<int, N>& digitos, const std::array<int, N>& pesos)
{
    int soma = 0;
    for (std::size_t i = 0; i < N; ++i)
        soma += digitos[i] * pesos[i];
    const int digito = 11 - soma % 11;
    return digito >= 10 ? 0 : digito;
}

// Reads the first N digits, computes both check digits and compares them with the
// two characters that follow; a wrong number beeps and shows `mensagem`.
template <std::size_t N>
bool ConfereDigitos(const QString& texto, const std::array<int, N>& pesos1, const std::array<int, N + 1>& pesos2,
                    const QString& mensagem)
{
    std::array<int, N + 1> digitos{};
    for (std::size_t i = 0; i < N; ++i)
        digitos[i] = Digito(texto, int(i) + 1);
    std::array<int, N> primeiros{};
    std::copy_n(digitos.begin(), N, primeiros.begin());
    digitos[N] = DigitoVerificador(primeiros, pesos1);
    const int segundo = DigitoVerificador(digitos, pesos2);
    const QString calculado = QString::number(digitos[N]) + QString::number(segundo);
    if (texto.mid(int(N), 2) == calculado)
        return true;
    sys::Beep();
    sys::ShowMessage(mensagem);
    return false;
}

// "R$ " and the amount as "%n" writes it: a leading minus, thousands separated, two decimals.
QString TextoDinheiro(Total centavos)
{
    const auto magnitude = static_cast<unsigned __int128>(centavos < 0 ? -centavos : centavos);
    return QStringLiteral("R$ ") + (centavos < 0 ? QStringLiteral("-") : QString()) + sys::formats().moneyAmount(magnitude);
}

// The grid does not repaint while a report reads the records, and comes back however it ends.
void GravarComControlesDesligados(dataset::ClientDataSet& dados, const QString& arquivo,
                                  const std::function<void(QIODevice&)>& escrever)
{
    dados.DisableControls();
    const auto religar = qScopeGuard([&dados] { dados.EnableControls(); });
    GravarArquivo(arquivo, escrever);
}

} // namespace

void ValidaDocumento(const QString& texto)
{
    const QString digitos = SemPontuacao(texto);
    if (digitos.isEmpty())
        return;
    if (digitos.size() > 11)
        ValidaCNPJ(digitos);
    else
        ValidaCPF(digitos);
}

bool ValidaCPF(const QString& texto)
{
    return ConfereDigitos<9>(SemPontuacao(texto), {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2},
                             QStringLiteral("CPF Incorreto, Corriga o CPF ou deixe em branco"));
}

bool ValidaCNPJ(const QString& texto)
{
    return ConfereDigitos<12>(SemPontuacao(texto), {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                              {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                              QString::fromUtf8("CNPJ Inválido, Corriga o CNPJ ou deixe em branco!"));
}

int RegistroComDocumento(const dataset::Field& campo, const QString& documento, int exceto)
{
    const QString digitos = SemPontuacao(documento);
    if (digitos.isEmpty())
        return -1;
    for (int registro = 0, registros = campo.DataSet().RecordCount(); registro < registros; ++registro) {
        if (registro == exceto)
            continue;
        // The cached bytes where the cache holds Latin-1, the text otherwise.
        const std::optional<std::string_view> bytes = campo.Latin1At(registro);
        if (bytes ? MesmoDocumento(*bytes, digitos)
                  : !campo.IsNullAt(registro) && MesmoDocumento(QStringView(campo.AsStringAt(registro)), digitos))
            return registro;
    }
    return -1;
}

QString SomaColuna(const QString& coluna, const dataset::DataSource& fonte)
{
    const dataset::ClientDataSet* dados = fonte.DataSet();
    if (!dados)
        throw sys::Exception(QString::fromUtf8("Não há registros para somar"));
    const dataset::Field& campo = dados->FieldByName(coluna);
    const int casas = CasasDaSoma(campo);
    // Read in runs of records: exact numbers come straight from the cache.
    std::array<std::int64_t, 4096> unidades;
    Total total = 0;
    for (int registro = 0, registros = dados->RecordCount(); registro < registros; registro += int(unidades.size())) {
        const std::span lote(unidades.data(), std::min(unidades.size(), std::size_t(registros - registro)));
        campo.AsUnitsAt(registro, lote, casas);
        for (const std::int64_t valor : lote)
            total += valor;
    }
    return TextoDinheiro(Centavos(total, casas));
}

void Confirma(const QString& legenda, const QString& texto)
{
    if (!sys::Confirm(legenda, texto, sys::ButtonNo))
        sys::Abort();
}

QString ArquivoRelatorio(const QString& tabela, const QString& extensao)
{
    // A quoted table name may hold a slash, which no file name can.
    const QString nome = tabela.trimmed().replace(QLatin1Char('/'), QLatin1Char('_'));
    return Estado().CaminhoApp + QStringLiteral("Relatorios/") + nome + QLatin1Char('.') + extensao;
}

void ExportarHtml(dataset::ClientDataSet& dados, const QString& tabela, const QString& extensao,
                  const ProgressoRelatorio& progresso)
{
    dados.CheckActive();
    const QString arquivo = ArquivoRelatorio(tabela, extensao);
    // The ".doc" is the one a word processor prints.
    const PaginaHtml pagina = extensao == QLatin1String("doc") ? PaginaHtml::A4 : PaginaHtml::Tela;
    GravarComControlesDesligados(
        dados, arquivo, [&](QIODevice& destino) { EscreverHtml(destino, dados, tabela.trimmed(), progresso, pagina); });
    AbrirRelatorio(arquivo);
}

void ExportarTxt(dataset::ClientDataSet& dados, const QString& arquivo, const ProgressoRelatorio& progresso)
{
    dados.CheckActive();
    GravarComControlesDesligados(dados, arquivo,
                                 [&](QIODevice& destino) { EscreverTxt(destino, dados, progresso); });
}
