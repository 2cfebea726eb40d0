#include "browser/LarguraColunas.h"

#include "dataset/Field.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <memory>
#include <limits>

namespace {

constexpr int MargemColuna = 8;
constexpr int Latin1 = 256;
// Absorbs the float sums' own rounding; the advances are multiples of 1/64 pixel.
constexpr double Folga = 1.0 / 128;

} // namespace

struct MedidorLargura::Tabelas {
    std::vector<float> avanco = std::vector<float>(Latin1);                // each character alone
    std::vector<float> acrescimo = std::vector<float>(Latin1 * Latin1);    // what a pair adds, never negative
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
    for (int c = 0; c < Latin1; ++c)
        tabelas->avanco[std::size_t(c)] = float(metricas.horizontalAdvance(QString(QChar(c))));
    QString par(2, QChar());
    for (int a = 0; a < Latin1; ++a)
        for (int b = 0; b < Latin1; ++b) {
            par[0] = QChar(a);
            par[1] = QChar(b);
            const double acrescimo = metricas.horizontalAdvance(par) - tabelas->avanco[std::size_t(a)]
                                   - tabelas->avanco[std::size_t(b)];
            tabelas->acrescimo[std::size_t(a * Latin1 + b)] = float(std::max(acrescimo, 0.0));
        }
    tabelas->maiorAvanco = *std::max_element(tabelas->avanco.begin(), tabelas->avanco.end());
    tabelas->maiorAcrescimo = *std::max_element(tabelas->acrescimo.begin(), tabelas->acrescimo.end());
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

int MedidorLargura::Limite(const QString& texto) const
{
    double soma = Folga;
    int anterior = -1;
    for (const QChar c : texto) {
        const int codigo = c.unicode();
        // A tab reaches the next tab stop, so its advance depends on where it stands.
        if (codigo >= Latin1 || c == QLatin1Char('\t'))
            return std::numeric_limits<int>::max();
        soma += tabelas_.avanco[std::size_t(codigo)];
        if (anterior >= 0)
            soma += tabelas_.acrescimo[std::size_t(anterior * Latin1 + codigo)];
        anterior = codigo;
    }
    // The measure is the exact width rounded; rounding never passes a larger width.
    return qRound(soma);
}

int MedidorLargura::LimiteGrosseiro(const QString& texto) const
{
    const bool semTabela = std::any_of(texto.cbegin(), texto.cend(),
                                       [](QChar c) { return c.unicode() >= Latin1 || c == QLatin1Char('\t'); });
    if (semTabela)
        return std::numeric_limits<int>::max();
    const double n = double(texto.size());
    return qRound(Folga + n * tabelas_.maiorAvanco + std::max(n - 1, 0.0) * tabelas_.maiorAcrescimo);
}

std::vector<int> LargurasDasColunas(int colunas, int registros, const std::function<QString(int, int)>& texto,
                                    MedidorLargura& medidor)
{
    std::vector<int> larguras(std::size_t(std::max(colunas, 0)), -1);
    int maximo = 0;
    for (int coluna = 0; coluna < colunas; ++coluna)
        for (int registro = 0; registro < registros; ++registro) {
            const QString valor = texto(coluna, registro);
            // The coarse bound settles most texts without reading the tables.
            if (medidor.LimiteGrosseiro(valor) <= maximo || medidor.Limite(valor) <= maximo)
                continue;
            const int largura = medidor.Largura(valor);
            if (largura > maximo) {
                larguras[std::size_t(coluna)] = largura + MargemColuna;
                maximo = largura;
            }
        }
    return larguras;
}

TextosDeEdicao::TextosDeEdicao(std::vector<const dataset::Field*> campos)
    : campos_(std::move(campos)), datas_(campos_.size())
{
}

QString TextosDeEdicao::operator()(int coluna, int registro)
{
    const dataset::Field& campo = *campos_[std::size_t(coluna)];
    if (campo.DataType() != dataset::FieldType::Date || campo.IsNullAt(registro))
        return campo.EditTextAt(registro);
    QHash<qint64, QString>& datas = datas_[std::size_t(coluna)];
    const qint64 dia = campo.AsDateAt(registro).toJulianDay();
    auto it = datas.constFind(dia);
    if (it == datas.constEnd())
        it = datas.insert(dia, campo.EditTextAt(registro));
    return *it;
}
