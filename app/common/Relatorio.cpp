#include "common/Relatorio.h"

#include "common/TextosDasDatas.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/WriteBack.h"

#include <QIODevice>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

constexpr int RegistrosPorPedaco = 8192;
constexpr qsizetype TamanhoDoBloco = 1 << 20;
const QByteArray FimDeLinha = QByteArrayLiteral("\r\n");

// Windows-1252 at 0x80..0x9F; 0 where the code page has no character.
constexpr char16_t Faixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

constexpr char ByteWindows1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (Faixa80[i] == c)
            return char(0x80 + i);
    return '?';
}

// The escape of a character the HTML report does not write as itself.
constexpr std::string_view Escape(char16_t c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return {};
    }
}

// The characters of a QStringView or the bytes of a Latin-1 text, as code points.
char16_t Codigo(QChar c) { return c.unicode(); }
char16_t Codigo(char c) { return static_cast<unsigned char>(c); }

// Latin-1 bytes that a report writes as they are, in Windows-1252 and escaped alike.
constexpr std::array<bool, 256> ComoSaoNoHtml = [] {
    std::array<bool, 256> tabela{};
    for (int b = 0; b < 256; ++b)
        tabela[std::size_t(b)] = Escape(char16_t(b)).empty() && ByteWindows1252(char16_t(b)) == char(b);
    return tabela;
}();

char* Copiado(char* p, std::string_view texto)
{
    if (!texto.empty())
        std::memcpy(p, texto.data(), texto.size());
    return p + texto.size();
}

// Writes the text escaped at `p`, at most six bytes a character; returns where it ends.
template <typename Texto>
char* Escapado(char* p, const Texto& texto)
{
    for (const auto c : texto) {
        if (const std::string_view escape = Escape(Codigo(c)); !escape.empty()) {
            p = Copiado(p, escape);
        } else {
            *p++ = ByteWindows1252(Codigo(c));
        }
    }
    return p;
}

// The same of Latin-1 bytes: the runs written as they are go over whole.
char* Escapado(char* p, QByteArrayView latin1)
{
    const char* de = latin1.begin();
    while (de != latin1.end()) {
        const char* ate = std::find_if(de, latin1.end(), [](char b) { return !ComoSaoNoHtml[Codigo(b)]; });
        p = Copiado(p, std::string_view(de, std::size_t(ate - de)));
        if (ate == latin1.end())
            break;
        p = Escapado(p, QLatin1StringView(ate, 1));
        de = ate + 1;
    }
    return p;
}

// `texto` escaped between `antes` and `depois`, written at the end of `destino` in one go.
template <typename Texto>
void AcrescentarEscapado(QByteArray& destino, const Texto& texto, std::string_view antes = {},
                         std::string_view depois = {})
{
    const qsizetype inicio = destino.size();
    destino.resize(inicio + qsizetype(antes.size() + 6 * std::size_t(texto.size()) + depois.size()));
    char* const fim = Copiado(Escapado(Copiado(destino.data() + inicio, antes), texto), depois);
    destino.resize(fim - destino.constData());
}

// Latin-1 bytes appended as Windows-1252: only 0x80 to 0x9F differ (control characters
// in Latin-1).
void AcrescentarDeLatin1(QByteArray& destino, QByteArrayView latin1)
{
    const auto controle = [](char b) { return (b & 0xE0) == 0x80; };
    bool algum = false;  // looked for in one pass without a branch, as almost no text has one
    for (const char b : latin1)
        algum |= controle(b);
    const qsizetype inicio = destino.size();
    destino.append(latin1);
    if (algum)
        for (char* p = destino.data() + inicio; p != destino.data() + destino.size(); ++p)
            if (controle(*p))
                *p = ByteWindows1252(Codigo(*p));
}

// Bytes gathered in blocks and sent to the device; a refused write is the system's error.
class Saida {
public:
    explicit Saida(QIODevice& destino) : destino_(destino) { bloco_.reserve(TamanhoDoBloco + 4096); }

    QByteArray& bloco() { return bloco_; }
    void Linha(const char* texto)
    {
        bloco_ += texto;
        bloco_ += FimDeLinha;
    }
    // A piece made elsewhere: gathered while small, else sent on as it is.
    void Acrescentar(const QByteArray& pedaco)
    {
        if (bloco_.size() + pedaco.size() < TamanhoDoBloco) {
            bloco_ += pedaco;
            return;
        }
        Enviar();
        Escrever(pedaco);
    }
    void Enviar()
    {
        Escrever(bloco_);
        bloco_.truncate(0);  // keeps the room for the next block
    }

private:
    void Escrever(const QByteArray& bytes)
    {
        if (!bytes.isEmpty() && destino_.write(bytes) != bytes.size())
            throw sys::Exception(QStringLiteral("Erro ao gravar o relatório: ") + destino_.errorString());
        // The disk writes as the report is made, not all of it at the commit.
        escritos_ += bytes.size();
        if (escritos_ - adiantados_ >= AdiantarACada) {
            sys::startWriteBack(destino_, adiantados_, escritos_);
            adiantados_ = escritos_;
        }
    }

    static constexpr qint64 AdiantarACada = 8 << 20;
    QIODevice& destino_;
    QByteArray bloco_;
    qint64 escritos_ = 0;
    qint64 adiantados_ = 0;
};

// A field's texts, record by record, as Latin-1 bytes where they fit.
class TextosDoCampo {
public:
    TextosDoCampo(const dataset::Field& campo, TextosDasDatasCompartilhados& datas) : campo_(campo), datas_(datas) { }

    const dataset::Field& campo() const { return campo_; }
    // The record's text as Latin-1 bytes: where the cache keeps it, a date's text made
    // once, any other written into `espaco`. Nothing for a text beyond Latin-1 (Texto
    // gives it).
    std::optional<QByteArrayView> Latin1(int registro, QByteArray& espaco)
    {
        if (const std::optional<std::string_view> guardado = campo_.Latin1At(registro))
            return QByteArrayView(guardado->data(), qsizetype(guardado->size()));
        espaco.truncate(0);  // keeps its room
        if (campo_.DataType() == dataset::FieldType::Date && !campo_.IsNullAt(registro))
            return Data(registro, espaco);
        if (!campo_.AppendStringAt(registro, espaco))
            return std::nullopt;
        return QByteArrayView(espaco);
    }
    QString Texto(int registro) const { return campo_.AsStringAt(registro); }
    QByteArrayView Dinheiro(int registro, QByteArray& espaco) const
    {
        espaco.truncate(0);
        sys::formats().appendMoney(espaco, campo_.AsUnitsAt(registro, campo_.Digits()), campo_.Digits());
        return espaco;
    }

private:
    std::optional<QByteArrayView> Data(int registro, QByteArray& espaco)
    {
        const qint64 dia = campo_.AsDateAt(registro).toJulianDay();
        if (const QByteArrayView feito = datas_.Texto(dia); !feito.isEmpty())
            return feito;
        if (!campo_.AppendStringAt(registro, espaco))
            return std::nullopt;
        return datas_.Guardar(dia, espaco);
    }

    const dataset::Field& campo_;
    TextosDasDatasCompartilhados& datas_;  // of every thread that walks the column
};

using Colunas = std::vector<TextosDoCampo>;

Colunas TextosDe(const std::vector<const dataset::Field*>& campos, std::vector<TextosDasDatasCompartilhados>& datas)
{
    Colunas textos;
    textos.reserve(campos.size());
    for (std::size_t c = 0; c < campos.size(); ++c)
        textos.emplace_back(*campos[c], datas[c]);
    return textos;
}

// Makes the records' text in pieces of consecutive records on threads of their own
// (the fields are read by position, which only reads the cache): each thread takes
// the next piece not yet taken, and the calling thread hands the pieces over in order
// as they are done, telling how far it got between them, where a refusal cancels the
// walk. At most a few pieces per thread wait to be handed over. A day's text is made
// once for all the threads.
template <typename Pedaco>
void EmPedacos(int total, const ProgressoRelatorio& progresso, const std::vector<const dataset::Field*>& campos,
               const std::function<Pedaco(Colunas& colunas, int de, int ate)>& fazer,
               const std::function<void(Pedaco&)>& entregar)
{
    const int pedacos = (total + RegistrosPorPedaco - 1) / RegistrosPorPedaco;
    const int fios = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(pedacos, 1));
    const int adiante = 4 * fios;  // pieces made and not yet handed over, at most
    std::vector<TextosDasDatasCompartilhados> datas(campos.size());
    std::vector<std::optional<Pedaco>> feitos(static_cast<std::size_t>(pedacos));
    std::mutex trava;
    std::condition_variable mudou;
    int proximo = 0;  // the next piece to take
    int entregues = 0;
    bool parar = false;
    std::exception_ptr falha;
    const auto trabalhar = [&] {
        Colunas colunas = TextosDe(campos, datas);
        for (;;) {
            int k;
            {
                std::unique_lock lock(trava);
                mudou.wait(lock, [&] { return parar || proximo >= pedacos || proximo < entregues + adiante; });
                if (parar || proximo >= pedacos)
                    return;
                k = proximo++;
            }
            std::optional<Pedaco> feito;
            try {
                const int de = k * RegistrosPorPedaco;
                feito.emplace(fazer(colunas, de, std::min(total, de + RegistrosPorPedaco)));
            } catch (...) {
                const std::lock_guard lock(trava);
                falha = std::current_exception();
                parar = true;
                mudou.notify_all();
                return;
            }
            const std::lock_guard lock(trava);
            feitos[std::size_t(k)] = std::move(feito);
            mudou.notify_all();
        }
    };
    std::vector<std::jthread> trabalhadores;
    const auto terminar = qScopeGuard([&] {
        {
            const std::lock_guard lock(trava);
            parar = true;
        }
        mudou.notify_all();
        trabalhadores.clear();  // joins them
    });
    for (int f = 0; f < fios; ++f)
        trabalhadores.emplace_back(trabalhar);
    for (int k = 0; k < pedacos; ++k) {
        if (progresso && !progresso(k * RegistrosPorPedaco, total))
            throw sys::EAbort();
        Pedaco pedaco;
        {
            std::unique_lock lock(trava);
            mudou.wait(lock, [&] { return falha || feitos[std::size_t(k)].has_value(); });
            if (falha)
                std::rethrow_exception(falha);
            pedaco = std::move(*feitos[std::size_t(k)]);
            feitos[std::size_t(k)].reset();
            ++entregues;
        }
        mudou.notify_all();
        entregar(pedaco);
    }
}

std::vector<const dataset::Field*> CamposDe(const dataset::ClientDataSet& dados, bool soDoHtml)
{
    std::vector<const dataset::Field*> campos;
    for (const dataset::Field* campo : dados.Fields())
        if (!soDoHtml || ColunaDoHtml(*campo))
            campos.push_back(campo);
    return campos;
}

// The HTML cell's text as Latin-1; nothing for a text beyond Latin-1. A null is no
// text, a missing amount too (not "R$ 0,00").
std::optional<QByteArrayView> TextoHtml(TextosDoCampo& coluna, int registro, QByteArray& espaco)
{
    if (coluna.campo().DataType() != dataset::FieldType::BCD)
        return coluna.Latin1(registro, espaco);
    if (coluna.campo().IsNullAt(registro))
        return QByteArrayView();
    return coluna.Dinheiro(registro, espaco);
}

// `espaco` is room for the cell's text, kept from cell to cell.
void CelulaHtml(QByteArray& destino, TextosDoCampo& coluna, int registro, QByteArray& espaco)
{
    constexpr std::string_view antes = "<td>", depois = "</td>\r\n";
    const std::optional<QByteArrayView> texto = TextoHtml(coluna, registro, espaco);
    if (!texto)
        AcrescentarEscapado(destino, coluna.Texto(registro), antes, depois);
    else if (texto->isEmpty())
        destino += "<td>-</td>\r\n";
    else
        AcrescentarEscapado(destino, *texto, antes, depois);
}

template <typename Texto>
bool SepararaCelulas(const Texto& texto)
{
    return std::any_of(texto.begin(), texto.end(), [](auto c) {
        return c == u'\t' || c == u'\r' || c == u'\n' || c == u'"';
    });
}

// A cell of the clipboard text, QString or Latin-1 bytes alike.
template <typename Destino, typename Texto>
void CelulaTransferencia(Destino& destino, const Texto& texto)
{
    if (!SepararaCelulas(texto)) {
        destino += texto;
        return;
    }
    const typename Destino::value_type aspas(u'"');
    destino += aspas;
    for (const auto c : texto) {
        if (c == aspas)
            destino += aspas;
        destino += c;
    }
    destino += aspas;
}

// A piece of the clipboard text: Latin-1 bytes while every cell fits them (half the
// room), else the text itself.
struct PedacoTransferencia {
    QByteArray latin1;
    QString texto;
    bool emLatin1 = true;

    qsizetype size() const { return emLatin1 ? latin1.size() : texto.size(); }
};

// A record's cells as the clipboard takes them, joined by a tab; gathered as Latin-1
// bytes, a text beyond Latin-1 as itself.
class LinhasTransferencia {
public:
    void Registro(Colunas& colunas, int registro)
    {
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            if (c > 0)
                latin1_ += '\t';
            if (const std::optional<QByteArrayView> celula = colunas[c].Latin1(registro, espaco_)) {
                CelulaTransferencia(latin1_, *celula);
            } else {
                Passar();
                CelulaTransferencia(texto_, colunas[c].Texto(registro));
            }
        }
        latin1_ += FimDeLinha;
    }
    PedacoTransferencia Pedaco()
    {
        if (!passou_)
            return PedacoTransferencia {std::move(latin1_), QString(), true};
        Passar();
        return PedacoTransferencia {QByteArray(), std::move(texto_), false};
    }

private:
    void Passar()
    {
        texto_ += QLatin1StringView(latin1_);
        latin1_.truncate(0);
        passou_ = true;
    }

    bool passou_ = false;  // a cell beyond Latin-1 came: the piece goes as a text
    QString texto_;
    QByteArray latin1_;
    QByteArray espaco_;
};

// `inicio` and then the pieces, copied into place by several threads at once, each
// piece let go once copied: no growing text copied again as it grows.
QString Juntos(const QString& inicio, std::vector<PedacoTransferencia>& pedacos)
{
    std::vector<qsizetype> onde {inicio.size()};
    for (const PedacoTransferencia& pedaco : pedacos)
        onde.push_back(onde.back() + pedaco.size());
    QString texto(onde.back(), Qt::Uninitialized);
    QChar* const destino = texto.data();
    std::copy(inicio.begin(), inicio.end(), destino);
    const std::size_t fios
        = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(pedacos.size(), 1));
    std::atomic<std::size_t> proximo {0};
    const auto copiar = [&] {
        for (std::size_t k = proximo++; k < pedacos.size(); k = proximo++) {
            const PedacoTransferencia& pedaco = pedacos[k];
            if (pedaco.emLatin1)
                std::transform(pedaco.latin1.begin(), pedaco.latin1.end(), destino + onde[k],
                               [](char b) { return QChar(char16_t(static_cast<unsigned char>(b))); });
            else
                std::copy(pedaco.texto.begin(), pedaco.texto.end(), destino + onde[k]);
            pedacos[k] = PedacoTransferencia();
        }
    };
    {
        std::vector<std::jthread> outros;
        for (std::size_t f = 1; f < fios; ++f)
            outros.emplace_back(copiar);
        copiar();
    }
    return texto;
}

} // namespace

void AcrescentarWindows1252(QByteArray& destino, QStringView texto)
{
    const qsizetype inicio = destino.size();
    destino.resize(inicio + texto.size());
    char* p = destino.data() + inicio;
    for (const QChar c : texto)
        *p++ = ByteWindows1252(Codigo(c));
}

bool ColunaDoHtml(const dataset::Field& campo)
{
    using dataset::FieldType;
    switch (campo.DataType()) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Integer:
    case FieldType::BCD:
    case FieldType::Date:
    case FieldType::Memo: return true;
    default: return false;
    }
}

void EscreverHtml(QIODevice& destino, const dataset::ClientDataSet& dados, const QString& tabela,
                  const ProgressoRelatorio& progresso)
{
    const std::vector<const dataset::Field*> campos = CamposDe(dados, true);
    Saida saida(destino);
    QByteArray& bloco = saida.bloco();
    bloco += "<html> <head> <meta charset=\"windows-1252\"> <title>";
    AcrescentarEscapado(bloco, tabela);
    saida.Linha("</title></head>");
    saida.Linha("<body>");
    bloco += "TABELA: ";
    AcrescentarEscapado(bloco, tabela);
    bloco += FimDeLinha;
    saida.Linha("<table border=\"1\" width=\"100%\">");
    saida.Linha("<tr>");
    for (const dataset::Field* campo : campos) {
        bloco += "<td>";
        AcrescentarEscapado(bloco, campo->FieldName());
        saida.Linha("</td>");
    }
    saida.Linha("</tr>");
    EmPedacos<QByteArray>(
        dados.RecordCount(), progresso, campos,
        [](Colunas& colunas, int de, int ate) {
            QByteArray linhas;
            QByteArray espaco;
            for (int registro = de; registro < ate; ++registro) {
                linhas += "<tr>\r\n";
                for (TextosDoCampo& coluna : colunas)
                    CelulaHtml(linhas, coluna, registro, espaco);
                linhas += "</tr>\r\n";
            }
            return linhas;
        },
        [&saida](QByteArray& linhas) { saida.Acrescentar(linhas); });
    saida.Linha("</table>");
    bloco += "</body></html>";
    bloco += FimDeLinha;
    saida.Enviar();
}

void EscreverTxt(QIODevice& destino, const dataset::ClientDataSet& dados, const ProgressoRelatorio& progresso)
{
    const std::vector<const dataset::Field*> campos = CamposDe(dados, false);
    Saida saida(destino);
    QByteArray& bloco = saida.bloco();
    for (const dataset::Field* campo : campos) {
        AcrescentarWindows1252(bloco, campo->FieldName());
        bloco += ' ';
    }
    bloco += FimDeLinha;
    EmPedacos<QByteArray>(
        dados.RecordCount(), progresso, campos,
        [](Colunas& colunas, int de, int ate) {
            QByteArray linhas;
            QByteArray espaco;
            for (int registro = de; registro < ate; ++registro) {
                for (TextosDoCampo& coluna : colunas) {
                    if (const std::optional<QByteArrayView> texto = coluna.Latin1(registro, espaco))
                        AcrescentarDeLatin1(linhas, *texto);
                    else
                        AcrescentarWindows1252(linhas, coluna.Texto(registro));
                    linhas += ' ';
                }
                linhas += FimDeLinha;
            }
            return linhas;
        },
        [&saida](QByteArray& linhas) { saida.Acrescentar(linhas); });
    saida.Enviar();
}

QString TextoAreaTransferencia(const std::vector<const dataset::Field*>& campos, const std::vector<int>& posicoes,
                               bool comTitulos, const ProgressoRelatorio& progresso)
{
    const QLatin1String fimDeLinha("\r\n");
    QString texto;
    std::vector<PedacoTransferencia> partes;
    if (comTitulos) {
        QStringList titulos;
        for (const dataset::Field* campo : campos)
            titulos << campo->FieldName();
        texto += titulos.join(QLatin1Char('\t')) + fimDeLinha;
    }
    EmPedacos<PedacoTransferencia>(
        int(posicoes.size()), progresso, campos,
        [&posicoes](Colunas& colunas, int de, int ate) {
            LinhasTransferencia linhas;
            for (int i = de; i < ate; ++i) {
                const int registro = posicoes[std::size_t(i)];
                if (registro >= 0)  // else a marked record that is gone
                    linhas.Registro(colunas, registro);
            }
            return linhas.Pedaco();
        },
        [&partes](PedacoTransferencia& linhas) { partes.push_back(std::move(linhas)); });
    return Juntos(texto, partes);
}

void GravarArquivo(const QString& arquivo, const std::function<void(QIODevice&)>& escrever)
{
    QSaveFile destino(arquivo);
    const auto erro = [&] {
        return sys::Exception(QStringLiteral("Erro ao gravar o relatório %1: %2").arg(arquivo, destino.errorString()));
    };
    if (!destino.open(QIODevice::WriteOnly))
        throw erro();
    auto desistir = qScopeGuard([&] { destino.cancelWriting(); });
    escrever(destino);
    // A full disk may show only when the last bytes go out.
    if (!destino.flush() || destino.error() != QFileDevice::NoError)
        throw erro();
    desistir.dismiss();
    if (!destino.commit())
        throw erro();
}
