#include "browser/LarguraColunas.h"

#include "dataset/Field.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

namespace {

constexpr int MargemColuna = 8;
constexpr int Latin1 = 256;
// Absorbs the float sums' own rounding; the advances are multiples of 1/64 pixel.
constexpr double Folga = 1.0 / 128;

// The character codes of a QString or of Latin-1 bytes.
int Codigo(QChar c) { return c.unicode(); }
int Codigo(char c) { return static_cast<unsigned char>(c); }

// The bound's sums count in 64ths of a pixel, the advances' own unit (a table entry is
// rounded up, should a font give a finer one): integers, exact in any order.
constexpr double Unidades = 64;
// A tab's entry: a sum that reaches it has no bound. So has a text some 260,000 pixels
// wide, measured then all the same.
constexpr std::int64_t SemLimite = std::int64_t(1) << 24;

std::int32_t EmUnidades(double pixels) { return std::int32_t(std::ceil(pixels * Unidades)); }

} // namespace

struct MedidorLargura::Tabelas {
    // A text's bound is primeiro[c0] + passo[c0][c1] + passo[c1][c2] + ...: a character's
    // advance, and after the first what its pair with the one before adds (positive
    // kerning only), one read a character.
    std::vector<std::int32_t> primeiro = std::vector<std::int32_t>(Latin1);
    std::vector<std::int32_t> passo = std::vector<std::int32_t>(Latin1 * Latin1);
    float maiorAvanco = 0;     // of any one character
    float maiorAcrescimo = 0;  // of any pair
};

// Measured once per font: every Latin-1 character alone and every pair of them.
const MedidorLargura::Tabelas& MedidorLargura::TabelasDe(const QFont& fonte)
{
    static QHash<QString, std::shared_ptr<const Tabelas>> porFonte;
    const QString chave = fonte.key();
    if (const auto it = porFonte.constFind(chave); it != porFonte.constEnd())
        return **it;
    const QFontMetricsF metricas(fonte);
    auto tabelas = std::make_shared<Tabelas>();
    std::vector<double> avanco(Latin1);
    for (int c = 0; c < Latin1; ++c) {
        avanco[std::size_t(c)] = metricas.horizontalAdvance(QString(QChar(c)));
        tabelas->primeiro[std::size_t(c)] = EmUnidades(avanco[std::size_t(c)]);
        tabelas->maiorAvanco = std::max(tabelas->maiorAvanco, float(avanco[std::size_t(c)]));
    }
    QString par(2, QChar());
    for (int a = 0; a < Latin1; ++a)
        for (int b = 0; b < Latin1; ++b) {
            par[0] = QChar(a);
            par[1] = QChar(b);
            const double acrescimo =
                std::max(metricas.horizontalAdvance(par) - avanco[std::size_t(a)] - avanco[std::size_t(b)], 0.0);
            tabelas->passo[std::size_t(a * Latin1 + b)] = EmUnidades(avanco[std::size_t(b)] + acrescimo);
            tabelas->maiorAcrescimo = std::max(tabelas->maiorAcrescimo, float(acrescimo));
        }
    const int tab = '\t';
    tabelas->primeiro[tab] = SemLimite;
    for (int a = 0; a < Latin1; ++a)
        tabelas->passo[std::size_t(a * Latin1 + tab)] = SemLimite;
    porFonte.insert(chave, tabelas);
    return *tabelas;
}

MedidorLargura::MedidorLargura(const QFont& fonte) : metricas_(fonte), tabelas_(TabelasDe(fonte)) {}

int MedidorLargura::Largura(const QString& texto)
{
    auto it = larguras_.constFind(texto);
    if (it == larguras_.constEnd())
        it = larguras_.insert(texto, metricas_.horizontalAdvance(texto));
    return *it;
}

template <typename Texto>
int MedidorLargura::limite(const Texto& texto) const
{
    if (texto.isEmpty())
        return 0;
    int anterior = Codigo(texto.front());
    if (anterior >= Latin1)
        return std::numeric_limits<int>::max();
    std::int64_t soma = tabelas_.primeiro[std::size_t(anterior)];
    for (auto it = texto.begin() + 1; it != texto.end(); ++it) {
        const int codigo = Codigo(*it);
        if (codigo >= Latin1)
            return std::numeric_limits<int>::max();
        soma += tabelas_.passo[std::size_t(anterior * Latin1 + codigo)];
        anterior = codigo;
    }
    // A tab reaches the next tab stop, so its advance depends on where it stands.
    if (soma >= SemLimite)
        return std::numeric_limits<int>::max();
    // The measure is the exact width rounded; rounding never passes a larger width.
    return qRound(double(soma) / Unidades);
}

int MedidorLargura::Limite(const QString& texto) const { return limite(QStringView(texto)); }
int MedidorLargura::Limite(QByteArrayView latin1) const { return limite(latin1); }

int MedidorLargura::limiteDoTamanho(qsizetype caracteres) const
{
    const double n = double(caracteres);
    return qRound(Folga + n * tabelas_.maiorAvanco + std::max(n - 1, 0.0) * tabelas_.maiorAcrescimo);
}

int MedidorLargura::LimiteGrosseiro(const QString& texto) const
{
    const bool semTabela = std::any_of(texto.cbegin(), texto.cend(),
                                       [](QChar c) { return c.unicode() >= Latin1 || c == QLatin1Char('\t'); });
    return semTabela ? std::numeric_limits<int>::max() : limiteDoTamanho(texto.size());
}

int MedidorLargura::LimiteGrosseiro(QByteArrayView latin1) const
{
    return latin1.contains('\t') ? std::numeric_limits<int>::max() : limiteDoTamanho(latin1.size());
}

bool MedidorLargura::NaoPassaDe(QByteArrayView latin1, int maximo) const
{
    // The coarse bound needs no tab; looked for only when it would settle the text.
    if (limiteDoTamanho(latin1.size()) <= maximo && !latin1.contains('\t'))
        return true;
    return Limite(latin1) <= maximo;
}

void TextoDaCelula::Definir(const QString& texto)
{
    emLatin1 = std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() < Latin1; });
    if (emLatin1) {
        espaco = texto.toLatin1();
        latin1 = espaco;
    } else {
        outro = texto;
    }
}

namespace {

// Fewer records than this are not worth a thread of their own.
constexpr int RegistrosPorFio = 1024;

int FiosPara(int registros)
{
    static const int nucleos = std::max(1, int(std::thread::hardware_concurrency()));
    return std::clamp(registros / RegistrosPorFio, 1, nucleos);
}

// Runs `fazer(texto, de, ate, fio)` over each thread's share of the records, each with
// a reader of its own; returns when all are done.
template <typename Fazer>
void EmFios(int registros, const LeitorDeCelulas& leitor, Fazer fazer)
{
    const int fios = FiosPara(registros);
    const auto parte = [&](int fio) {
        TextoDeCelula texto = leitor();
        fazer(texto, int(std::int64_t(registros) * fio / fios), int(std::int64_t(registros) * (fio + 1) / fios), fio);
    };
    std::vector<std::jthread> outros;
    for (int fio = 1; fio < fios; ++fio)
        outros.emplace_back(parte, fio);
    parte(0);
}

// Whether the bounds tell that the cell is no wider than `maximo`.
bool NaoPassaDe(const MedidorLargura& medidor, const TextoDaCelula& celula, int maximo)
{
    if (!celula.emLatin1)
        return medidor.LimiteGrosseiro(celula.outro) <= maximo || medidor.Limite(celula.outro) <= maximo;
    return medidor.NaoPassaDe(celula.latin1, maximo);
}

int Limite(const MedidorLargura& medidor, const TextoDaCelula& celula)
{
    return celula.emLatin1 ? medidor.Limite(celula.latin1) : medidor.Limite(celula.outro);
}

int Exata(MedidorLargura& medidor, const TextoDaCelula& celula)
{
    return medidor.Largura(celula.emLatin1 ? QString::fromLatin1(celula.latin1) : celula.outro);
}

// A column's largest bound and a record that has it (-1: none).
struct MaiorLimite {
    int limite = -1;
    int registro = -1;
};

// Per column, a record whose text has the largest bound: its width is a floor of the
// column's widest value.
std::vector<MaiorLimite> MaioresLimites(int colunas, int registros, const LeitorDeCelulas& leitor,
                                        const MedidorLargura& medidor)
{
    std::vector<std::vector<MaiorLimite>> porFio(static_cast<std::size_t>(FiosPara(registros)),
                                                 std::vector<MaiorLimite>(static_cast<std::size_t>(colunas)));
    EmFios(registros, leitor, [&](TextoDeCelula& texto, int de, int ate, int fio) {
        TextoDaCelula celula;
        for (int coluna = 0; coluna < colunas; ++coluna) {
            MaiorLimite& maior = porFio[std::size_t(fio)][std::size_t(coluna)];
            for (int registro = de; registro < ate; ++registro) {
                texto(coluna, registro, celula);
                if (maior.registro >= 0 && NaoPassaDe(medidor, celula, maior.limite))
                    continue;
                maior = MaiorLimite{Limite(medidor, celula), registro};
            }
        }
    });
    std::vector<MaiorLimite> maiores(static_cast<std::size_t>(colunas));
    for (const std::vector<MaiorLimite>& doFio : porFio)
        for (std::size_t c = 0; c < maiores.size(); ++c)
            if (doFio[c].registro >= 0 && (maiores[c].registro < 0 || doFio[c].limite > maiores[c].limite))
                maiores[c] = doFio[c];
    return maiores;
}

// Per column, the distinct texts whose bound passes `pisos[coluna]`: only they may be wider.
std::vector<QSet<QString>> QuePodemPassar(int colunas, int registros, const LeitorDeCelulas& leitor,
                                          const MedidorLargura& medidor, const std::vector<int>& pisos)
{
    const int fios = FiosPara(registros);
    std::vector<std::vector<QSet<QString>>> porFio(static_cast<std::size_t>(fios),
                                                   std::vector<QSet<QString>>(static_cast<std::size_t>(colunas)));
    EmFios(registros, leitor, [&](TextoDeCelula& texto, int de, int ate, int fio) {
        TextoDaCelula celula;
        for (int coluna = 0; coluna < colunas; ++coluna)
            for (int registro = de; registro < ate; ++registro) {
                texto(coluna, registro, celula);
                if (!NaoPassaDe(medidor, celula, pisos[std::size_t(coluna)]))
                    porFio[std::size_t(fio)][std::size_t(coluna)].insert(
                        celula.emLatin1 ? QString::fromLatin1(celula.latin1) : celula.outro);
            }
    });
    std::vector<QSet<QString>> todos(static_cast<std::size_t>(colunas));
    for (const auto& doFio : porFio)
        for (std::size_t c = 0; c < todos.size(); ++c)
            todos[c].unite(doFio[c]);
    return todos;
}

} // namespace

// Each column's widest value, found measuring only the texts whose bound passes the
// width of the one with the largest bound; then the rule's running maximum.
std::vector<int> LargurasDasColunas(int colunas, int registros, const LeitorDeCelulas& leitor, MedidorLargura& medidor)
{
    colunas = std::max(colunas, 0);
    const std::vector<MaiorLimite> maiores = MaioresLimites(colunas, registros, leitor, medidor);
    const TextoDeCelula texto = leitor();
    TextoDaCelula celula;
    std::vector<int> maisLargas(std::size_t(colunas), 0);
    for (int coluna = 0; coluna < colunas; ++coluna)
        if (const int registro = maiores[std::size_t(coluna)].registro; registro >= 0) {
            texto(coluna, registro, celula);
            maisLargas[std::size_t(coluna)] = Exata(medidor, celula);
        }
    const std::vector<QSet<QString>> candidatos = QuePodemPassar(colunas, registros, leitor, medidor, maisLargas);
    for (int coluna = 0; coluna < colunas; ++coluna)
        for (const QString& candidato : candidatos[std::size_t(coluna)])
            maisLargas[std::size_t(coluna)] = std::max(maisLargas[std::size_t(coluna)], medidor.Largura(candidato));
    std::vector<int> larguras(std::size_t(colunas), -1);
    int maximo = 0;
    for (int coluna = 0; coluna < colunas; ++coluna)
        if (maisLargas[std::size_t(coluna)] > maximo) {
            maximo = maisLargas[std::size_t(coluna)];
            larguras[std::size_t(coluna)] = maximo + MargemColuna;
        }
    return larguras;
}

TextosDeEdicao::TextosDeEdicao(std::vector<const dataset::Field*> campos)
    : campos_(std::move(campos)), datas_(std::make_shared<std::vector<TextosDasDatasCompartilhados>>(campos_.size()))
{
}

// A text as the cache keeps it; a date's text made once; any other written into the
// cell's room.
void TextosDeEdicao::operator()(int coluna, int registro, TextoDaCelula& celula) const
{
    const dataset::Field& campo = *campos_[std::size_t(coluna)];
    celula.emLatin1 = true;
    if (const std::optional<std::string_view> guardado = campo.Latin1At(registro)) {
        celula.latin1 = QByteArrayView(guardado->data(), qsizetype(guardado->size()));
        return;
    }
    const bool data = campo.DataType() == dataset::FieldType::Date && !campo.IsNullAt(registro);
    TextosDasDatasCompartilhados& datas = (*datas_)[std::size_t(coluna)];
    const qint64 dia = data ? campo.AsDateAt(registro).toJulianDay() : 0;
    celula.latin1 = data ? datas.Texto(dia) : QByteArrayView();
    if (!celula.latin1.isEmpty())
        return;
    celula.espaco.truncate(0);  // keeps its room
    if (!campo.AppendEditTextAt(registro, celula.espaco)) {
        celula.Definir(campo.EditTextAt(registro));
        return;
    }
    celula.latin1 = data ? datas.Guardar(dia, celula.espaco) : QByteArrayView(celula.espaco);
}
