#include "common/Relatorio.h"

#include "common/TextosDasDatas.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/FileError.h"
#include "sys/Formats.h"
#include "sys/Processes.h"
#include "sys/WriteBack.h"

#include <QApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <numeric>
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

std::string_view Bytes(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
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

// Where a text's bytes come from when they are written as UTF-8.
enum class Origem { Latin1, Utf8 };

// Bytes that go into UTF-8 unchanged: ASCII from Latin-1, every byte of UTF-8; the
// escaped characters and the line ends aside, which the writers treat.
template <Origem origem>
constexpr std::array<bool, 256> PassamAoUtf8(std::string_view tratados)
{
    std::array<bool, 256> tabela{};
    for (int b = 0; b < 256; ++b)
        tabela[std::size_t(b)]
            = (origem == Origem::Utf8 || b < 0x80) && tratados.find(char(b)) == std::string_view::npos;
    return tabela;
}

// A Latin-1 byte as UTF-8 at `p`.
char* Utf8DeLatin1(char* p, char b)
{
    const auto c = static_cast<unsigned char>(b);
    if (c < 0x80) {
        *p++ = b;
    } else {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

template <Origem origem>
char* UmByte(char* p, char b)
{
    if constexpr (origem == Origem::Latin1)
        return Utf8DeLatin1(p, b);
    *p = b;
    return p + 1;
}

// The bytes written as UTF-8 at `p`, at most six bytes each: the runs that pass go over
// whole, every other byte through `tratar`.
template <Origem origem, typename Tratar>
char* EmUtf8(char* p, QByteArrayView bytes, const std::array<bool, 256>& passam, const Tratar& tratar)
{
    const char* de = bytes.begin();
    while (de != bytes.end()) {
        const char* ate = std::find_if(de, bytes.end(), [&passam](char b) { return !passam[Codigo(b)]; });
        p = Copiado(p, std::string_view(de, std::size_t(ate - de)));
        if (ate == bytes.end())
            break;
        if (!tratar(p, ate, bytes.end()))
            p = UmByte<origem>(p, *ate);
        de = ate + 1;
    }
    return p;
}

// `bytes` escaped as UTF-8 between `antes` and `depois`, written at the end of `destino` in one go.
template <Origem origem>
void AcrescentarEscapadoUtf8(QByteArray& destino, QByteArrayView bytes, std::string_view antes = {},
                             std::string_view depois = {})
{
    static constexpr std::array<bool, 256> passam = PassamAoUtf8<origem>("&<>\"");
    const qsizetype inicio = destino.size();
    destino.resize(inicio + qsizetype(antes.size() + 6 * std::size_t(bytes.size()) + depois.size()));
    char* const fim = Copiado(EmUtf8<origem>(Copiado(destino.data() + inicio, antes), bytes, passam,
                                             [](char*& p, const char* b, const char*) {
                                                 const std::string_view escape = Escape(Codigo(*b));
                                                 p = Copiado(p, escape);
                                                 return !escape.empty();
                                             }),
                              depois);
    destino.resize(fim - destino.constData());
}

// `bytes` as UTF-8 at the end of `destino`, every line end inside (CR LF, a bare LF or
// a bare CR) written as the reports' CR LF.
template <Origem origem>
void AcrescentarUtf8(QByteArray& destino, QByteArrayView bytes)
{
    static constexpr std::array<bool, 256> passam = PassamAoUtf8<origem>("\r\n");
    bool algum = false;  // looked for in one pass without a branch, as almost no text has one
    for (const char b : bytes)
        algum |= !passam[Codigo(b)];
    if (!algum) {
        destino.append(bytes);
        return;
    }
    const qsizetype inicio = destino.size();
    destino.resize(inicio + 2 * bytes.size());
    const char* pulado = nullptr;  // the LF of a CR LF already written
    char* const fim = EmUtf8<origem>(destino.data() + inicio, bytes, passam,
                                     [&pulado](char*& p, const char* b, const char* fimDoTexto) {
                                         if (*b != '\r' && *b != '\n')
                                             return false;
                                         if (b != pulado)
                                             p = Copiado(p, "\r\n");
                                         if (*b == '\r' && b + 1 != fimDoTexto && b[1] == '\n')
                                             pulado = b + 1;
                                         return true;
                                     });
    destino.resize(fim - destino.constData());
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
        for (qsizetype de = 0; de < bytes.size(); de += TamanhoDoBloco) {
            const qsizetype tamanho = std::min(TamanhoDoBloco, bytes.size() - de);
            if (destino_.write(bytes.constData() + de, tamanho) != tamanho)
                throw sys::Exception(QStringLiteral("Erro ao gravar o relatório: ") + destino_.errorString());
        }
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
// once for all the threads. `fazer` writes a piece over one handed over before, whose
// room it keeps: no fresh memory for each piece, nor the system's work of giving it
// back.
template <typename Pedaco>
void EmPedacos(int total, const ProgressoRelatorio& progresso, const std::vector<const dataset::Field*>& campos,
               const std::function<void(Colunas& colunas, int de, int ate, Pedaco& pedaco)>& fazer,
               const std::function<void(Pedaco&)>& entregar)
{
    const int pedacos = (total + RegistrosPorPedaco - 1) / RegistrosPorPedaco;
    const int fios = std::clamp(int(std::thread::hardware_concurrency()), 1, std::max(pedacos, 1));
    const int adiante = 4 * fios;  // pieces made and not yet handed over, at most
    std::vector<TextosDasDatasCompartilhados> datas(campos.size());
    std::vector<std::optional<Pedaco>> feitos(static_cast<std::size_t>(pedacos));
    std::vector<Pedaco> devolvidos;  // handed over, for their room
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
            Pedaco feito;
            {
                std::unique_lock lock(trava);
                mudou.wait(lock, [&] { return parar || proximo >= pedacos || proximo < entregues + adiante; });
                if (parar || proximo >= pedacos)
                    return;
                k = proximo++;
                if (!devolvidos.empty()) {
                    feito = std::move(devolvidos.back());
                    devolvidos.pop_back();
                }
            }
            try {
                const int de = k * RegistrosPorPedaco;
                fazer(colunas, de, std::min(total, de + RegistrosPorPedaco), feito);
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
        const std::lock_guard lock(trava);
        devolvidos.push_back(std::move(pedaco));
    }
}

// The progress of one of a walk's two passes over the same records, each half of it.
ProgressoRelatorio MetadeDoProgresso(const ProgressoRelatorio& progresso, int passo)
{
    if (!progresso)
        return {};
    return [progresso, passo](int feitos, int total) {
        return progresso(int((qint64(passo) * total + feitos) / 2), total);
    };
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

// What a spreadsheet reads beside a cell's text. LibreOffice reads `sdval`, the value
// written with a point, in the language of sdnum's first number (1033, English) and
// shows it in the format after the second (1046, Brazilian Portuguese), which has to be
// one of that language's own formats: any other leaves the number unformatted. Excel
// reads x:num and the cell's own mso-number-format. That format stays in the cell's
// style attribute: LibreOffice takes it from a class of the head's style too, read as
// English, and would then show "R$ 1,234.50".
struct FormaDoValor {
    std::string_view abertura;  // the tag up to the value
    bool paraExcel;             // the value goes to x:num first, then to sdval
    std::string_view sdnum;
};

// How a use of the HTML cells writes each kind.
struct FormasDasCelulas {
    FormaDoValor dinheiro;
    FormaDoValor data;
    std::string_view texto;  // a text that a spreadsheet would read as a number or a date
};

// The report, for LibreOffice and Excel alike; amounts and dates never broken.
constexpr FormasDasCelulas NoRelatorio{
    {"<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" x:num=\"", true,
     "1033;1046;R$ #.##0,00;-R$ #.##0,00"},
    {"<td nowrap style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"", true, "1033;1046;DD/MM/AAAA"},
    "<td style=\"mso-number-format:'\\@'\" sdnum=\"1033;1046;@\">"};
// The clipboard, for the programs of this desktop; an amount shown as its plain text is.
constexpr FormasDasCelulas NaTransferencia{{"<td sdval=\"", false, "1033;1046;General"},
                                           {"<td sdval=\"", false, "1033;1046;DD/MM/AAAA"},
                                           "<td sdnum=\"1033;1046;@\">"};
// Excel reads x:num in its own namespace.
constexpr std::string_view InicioDoHtml = "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"> <head> ";

// A spreadsheet's number holds fifteen digits: a larger amount would show another
// amount, so it stays text only.
constexpr std::int64_t MaiorValorExato = 1'000'000'000'000'000;
// Spreadsheets count days from 30/12/1899 (Julian day 2415019); they agree on the count
// from 01/03/1900 on (Excel takes 1900 for a leap year) and Excel has none before.
constexpr qint64 DiaZeroDasPlanilhas = 2415019;
constexpr qint64 PrimeiroDiaComum = 61;

// `unidades` (with `casas` decimals) written with a point, as the attributes take it.
std::string_view ValorComPonto(std::array<char, 24>& espaco, std::int64_t unidades, int casas)
{
    const bool negativo = unidades < 0;
    std::uint64_t resto = negativo ? 0 - std::uint64_t(unidades) : std::uint64_t(unidades);
    char* const fim = espaco.data() + espaco.size();
    char* p = fim;
    for (int casa = 0; casa < casas; ++casa, resto /= 10)
        *--p = char('0' + resto % 10);
    if (casas > 0)
        *--p = '.';
    do
        *--p = char('0' + resto % 10);
    while ((resto /= 10) > 0);
    if (negativo)
        *--p = '-';
    return std::string_view(p, std::size_t(fim - p));
}

// Room for a cell's opening tag.
using Abertura = std::array<char, 192>;

char* ComValor(char* p, const FormaDoValor& forma, std::string_view valor)
{
    p = Copiado(Copiado(p, forma.abertura), valor);
    if (forma.paraExcel)
        p = Copiado(Copiado(p, "\" sdval=\""), valor);
    return Copiado(Copiado(Copiado(p, "\" sdnum=\""), forma.sdnum), "\">");
}

template <typename Texto>
bool TemDigito(const Texto& texto)
{
    return std::any_of(texto.begin(), texto.end(), [](auto c) { return c >= u'0' && c <= u'9'; });
}

// The opening tag of a cell, written in `espaco` in the forms of `formas`: an amount or
// a date with its value, a text with a digit (a code, a CEP, a document number: asked
// of `temDigito` for texts only) marked as text so that leading zeros stay, any other
// plain.
template <typename TemDigitoNoTexto>
std::string_view AberturaDaCelula(Abertura& espaco, const dataset::Field& campo, int registro,
                                  const FormasDasCelulas& formas, const TemDigitoNoTexto& temDigito)
{
    using dataset::FieldType;
    std::array<char, 24> numero;
    char* const inicio = espaco.data();
    switch (campo.DataType()) {
    case FieldType::BCD: {
        const std::int64_t unidades = campo.AsUnitsAt(registro, campo.Digits());
        if (unidades <= -MaiorValorExato || unidades >= MaiorValorExato)
            return "<td nowrap>";
        const char* fim = ComValor(inicio, formas.dinheiro, ValorComPonto(numero, unidades, campo.Digits()));
        return std::string_view(inicio, std::size_t(fim - inicio));
    }
    case FieldType::Date: {
        const qint64 dia = campo.AsDateAt(registro).toJulianDay() - DiaZeroDasPlanilhas;
        if (dia < PrimeiroDiaComum)
            return "<td nowrap>";
        const char* fim = ComValor(inicio, formas.data, ValorComPonto(numero, dia, 0));
        return std::string_view(inicio, std::size_t(fim - inicio));
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo: return temDigito() ? formas.texto : "<td>";
    default: return "<td>";
    }
}

// `espaco` is room for the cell's text, kept from cell to cell.
void CelulaHtml(QByteArray& destino, TextosDoCampo& coluna, int registro, QByteArray& espaco)
{
    constexpr std::string_view depois = "</td>\r\n";
    Abertura abertura;
    if (const std::optional<QByteArrayView> texto = TextoHtml(coluna, registro, espaco)) {
        if (texto->isEmpty()) {
            destino += "<td>-</td>\r\n";
            return;
        }
        AcrescentarEscapado(
            destino, *texto,
            AberturaDaCelula(abertura, coluna.campo(), registro, NoRelatorio, [&texto] { return TemDigito(*texto); }),
            depois);
    } else {
        const QString outro = coluna.Texto(registro);
        AcrescentarEscapado(
            destino, outro,
            AberturaDaCelula(abertura, coluna.campo(), registro, NoRelatorio, [&outro] { return TemDigito(outro); }),
            depois);
    }
}

// What a cell's bytes hold that the clipboard's writers treat apart, found in one pass
// without a branch: most cells hold none of it and go over whole.
enum MarcaDoByte : std::uint8_t { Digito = 1, Aspas = 2, Quebra = 4, Escapavel = 8, Alto = 16 };

constexpr std::array<std::uint8_t, 256> MarcasDosBytes = [] {
    std::array<std::uint8_t, 256> tabela{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t marcas = b >= 0x80 ? Alto : 0;
        if (b >= '0' && b <= '9')
            marcas |= Digito;
        if (b == '"')
            marcas |= Aspas;
        if (b == '\t' || b == '\r' || b == '\n')
            marcas |= Quebra;
        if (!Escape(char16_t(b)).empty())
            marcas |= Escapavel;
        tabela[std::size_t(b)] = marcas;
    }
    return tabela;
}();

std::uint8_t MarcasDe(QByteArrayView bytes)
{
    std::uint8_t marcas = 0;
    for (const char b : bytes)
        marcas |= MarcasDosBytes[static_cast<unsigned char>(b)];
    return marcas;
}

// Bytes that UTF-8 from `origem` does not take as they are.
template <Origem origem>
constexpr std::uint8_t NaoPassam(std::uint8_t tratados)
{
    return tratados | (origem == Origem::Latin1 ? Alto : 0);
}

// A cell of the clipboard's table: the clipboard text's cell, in UTF-8; `marcas` are
// its bytes'.
template <Origem origem>
void CelulaHtmlTransferencia(QByteArray& html, const dataset::Field& campo, int registro, QByteArrayView bytes,
                             std::uint8_t marcas)
{
    constexpr std::string_view depois = "</td>\r\n";
    if (bytes.isEmpty()) {
        html += "<td></td>\r\n";
        return;
    }
    Abertura abertura;
    const std::string_view antes
        = AberturaDaCelula(abertura, campo, registro, NaTransferencia, [marcas] { return (marcas & Digito) != 0; });
    if (marcas & NaoPassam<origem>(Escapavel)) {
        AcrescentarEscapadoUtf8<origem>(html, bytes, antes, depois);
        return;
    }
    const qsizetype inicio = html.size();
    html.resize(inicio + qsizetype(antes.size() + std::size_t(bytes.size()) + depois.size()));
    Copiado(Copiado(Copiado(html.data() + inicio, antes), std::string_view(bytes.data(), std::size_t(bytes.size()))),
            depois);
}

// The longest run of a text that a line cannot break: the text itself, or its longest word.
template <typename Texto>
qsizetype Inquebravel(const Texto& texto, bool inteiro)
{
    if (inteiro)
        return texto.size();
    qsizetype maior = 0, atual = 0;
    for (const auto c : texto) {
        const bool branco = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
        atual = branco ? 0 : atual + 1;
        maior = std::max(maior, atual);
    }
    return maior;
}

// The narrowest each column of the HTML report can be laid out, in characters: its
// title, and in every record an amount or a date whole (they are never broken), the
// longest word of any other text.
std::vector<qsizetype> LargurasMinimas(const std::vector<const dataset::Field*>& campos, int total)
{
    std::vector<qsizetype> larguras;
    QByteArray espaco;
    for (const dataset::Field* campo : campos) {
        TextosDasDatasCompartilhados datas;
        TextosDoCampo coluna(*campo, datas);
        const bool inteiro
            = campo->DataType() == dataset::FieldType::BCD || campo->DataType() == dataset::FieldType::Date;
        qsizetype largura = Inquebravel(campo->FieldName(), false);
        for (int registro = 0; registro < total; ++registro) {
            const std::optional<QByteArrayView> texto = TextoHtml(coluna, registro, espaco);
            largura = std::max(largura,
                               texto ? Inquebravel(*texto, inteiro) : Inquebravel(coluna.Texto(registro), inteiro));
        }
        larguras.push_back(largura);
    }
    return larguras;
}

// The page of the ".doc" report: A4 landscape with 1 cm margins, and the table's font
// made as much smaller than Writer's 12 pt as the narrowest layout needs to fit the
// page's 27.7 cm (785 pt), estimated from a capital's width in Writer's serif (0.72 of
// the size) and a cell's borders and padding; never below 5 pt.
QByteArray EstiloDaPaginaA4(const std::vector<qsizetype>& larguras)
{
    constexpr double LarguraUtil = 785, Borda = 8, Letra = 12, MenorLetra = 5, LarguraDaLetra = 0.72;
    QByteArray estilo = "@page { size: 29.7cm 21cm; margin: 1cm }";
    const qsizetype letras = std::accumulate(larguras.begin(), larguras.end(), qsizetype(0));
    if (letras == 0)
        return estilo;
    const double cabe = (LarguraUtil - Borda * double(larguras.size())) / (LarguraDaLetra * double(letras));
    if (cabe < Letra)
        estilo += " td { font-size: " + QByteArray::number(std::max(MenorLetra, std::floor(cabe * 2) / 2)) + "pt }";
    return estilo;
}

// A cell of the clipboard text at the end of `destino` in UTF-8, from Latin-1 bytes or
// UTF-8 alike: between quotation marks, its own ones doubled, when it holds a tab, a
// line break or a quotation mark.
template <Origem origem>
void CelulaTransferencia(QByteArray& destino, QByteArrayView bytes, std::uint8_t marcas)
{
    if (!(marcas & NaoPassam<origem>(Aspas | Quebra))) {
        destino.append(bytes);
        return;
    }
    static constexpr std::array<bool, 256> passam = PassamAoUtf8<origem>("\"");
    const bool entreAspas = marcas & (Aspas | Quebra);
    const qsizetype inicio = destino.size();
    destino.resize(inicio + 2 * bytes.size() + 2);
    char* p = destino.data() + inicio;
    if (entreAspas)
        *p++ = '"';
    p = EmUtf8<origem>(p, bytes, passam, [](char*& q, const char* b, const char*) {
        if (*b != '"')
            return false;
        q = Copiado(q, "\"\"");
        return true;
    });
    if (entreAspas)
        *p++ = '"';
    destino.resize(p - destino.constData());
}

// A record's cells as the clipboard takes them: joined by a tab in the text, and as a
// row of the clipboard's table, both in UTF-8.
class LinhasTransferencia {
public:
    // Writes over `pedaco`, keeping its room.
    explicit LinhasTransferencia(AreaTransferencia&& pedaco)
        : texto_(std::move(pedaco.texto)), html_(std::move(pedaco.html))
    {
        texto_.truncate(0);
        html_.truncate(0);
    }

    void Registro(Colunas& colunas, int registro)
    {
        html_ += "<tr>\r\n";
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            if (c > 0)
                texto_ += '\t';
            const dataset::Field& campo = colunas[c].campo();
            if (const std::optional<QByteArrayView> celula = colunas[c].Latin1(registro, espaco_)) {
                const std::uint8_t marcas = MarcasDe(*celula);
                CelulaTransferencia<Origem::Latin1>(texto_, *celula, marcas);
                CelulaHtmlTransferencia<Origem::Latin1>(html_, campo, registro, *celula, marcas);
            } else {
                const QByteArray utf8 = colunas[c].Texto(registro).toUtf8();
                const std::uint8_t marcas = MarcasDe(utf8);  // a digit is the same byte in UTF-8
                CelulaTransferencia<Origem::Utf8>(texto_, utf8, marcas);
                CelulaHtmlTransferencia<Origem::Utf8>(html_, campo, registro, utf8, marcas);
            }
        }
        texto_ += FimDeLinha;
        html_ += "</tr>\r\n";
    }
    AreaTransferencia Conteudo() { return {std::move(texto_), std::move(html_)}; }

private:
    QByteArray texto_;
    QByteArray html_;
    QByteArray espaco_;
};

// The head of the HTML report up to its title, with the page's style when there is one.
void InicioHtml(QByteArray& destino, QByteArrayView estiloDaPagina)
{
    destino.append(InicioDoHtml.data(), qsizetype(InicioDoHtml.size()));
    destino += "<meta charset=\"windows-1252\"> ";
    if (!estiloDaPagina.isEmpty()) {
        destino += "<style>";
        destino += estiloDaPagina;
        destino += "</style> ";
    }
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
                  const ProgressoRelatorio& progresso, PaginaHtml pagina)
{
    const std::vector<const dataset::Field*> campos = CamposDe(dados, true);
    Saida saida(destino);
    QByteArray& bloco = saida.bloco();
    const QByteArray estiloDaPagina
        = pagina == PaginaHtml::A4 ? EstiloDaPaginaA4(LargurasMinimas(campos, dados.RecordCount())) : QByteArray();
    InicioHtml(bloco, estiloDaPagina);
    bloco += "<title>";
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
        [](Colunas& colunas, int de, int ate, QByteArray& linhas) {
            QByteArray espaco;
            linhas.truncate(0);
            for (int registro = de; registro < ate; ++registro) {
                linhas += "<tr>\r\n";
                for (TextosDoCampo& coluna : colunas)
                    CelulaHtml(linhas, coluna, registro, espaco);
                linhas += "</tr>\r\n";
            }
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
    bloco += "\xEF\xBB\xBF";  // the byte-order mark by which viewers know UTF-8
    for (const dataset::Field* campo : campos) {
        AcrescentarUtf8<Origem::Utf8>(bloco, campo->FieldName().toUtf8());
        bloco += ' ';
    }
    bloco += FimDeLinha;
    EmPedacos<QByteArray>(
        dados.RecordCount(), progresso, campos,
        [](Colunas& colunas, int de, int ate, QByteArray& linhas) {
            QByteArray espaco;
            linhas.truncate(0);
            for (int registro = de; registro < ate; ++registro) {
                for (TextosDoCampo& coluna : colunas) {
                    if (const std::optional<QByteArrayView> texto = coluna.Latin1(registro, espaco))
                        AcrescentarUtf8<Origem::Latin1>(linhas, *texto);
                    else
                        AcrescentarUtf8<Origem::Utf8>(linhas, coluna.Texto(registro).toUtf8());
                    linhas += ' ';
                }
                linhas += FimDeLinha;
            }
        },
        [&saida](QByteArray& linhas) { saida.Acrescentar(linhas); });
    saida.Enviar();
}

AreaTransferencia ConteudoAreaTransferencia(const std::vector<const dataset::Field*>& campos,
                                            const std::vector<int>& posicoes, bool comTitulos,
                                            const ProgressoRelatorio& progresso)
{
    QByteArray titulos;
    QByteArray inicioHtml = "<html> <head> <meta charset=\"utf-8\"> </head>\r\n<body>\r\n<table>\r\n";
    if (comTitulos) {
        inicioHtml += "<tr>\r\n";
        for (std::size_t c = 0; c < campos.size(); ++c) {
            const QByteArray nome = campos[c]->FieldName().toUtf8();
            if (c > 0)
                titulos += '\t';
            titulos += nome;
            inicioHtml += "<td>";
            AcrescentarEscapadoUtf8<Origem::Utf8>(inicioHtml, nome);
            inicioHtml += "</td>\r\n";
        }
        titulos += FimDeLinha;
        inicioHtml += "</tr>\r\n";
    }
    constexpr std::string_view fimHtml = "</table>\r\n</body></html>\r\n";
    const auto fazer = [&posicoes](Colunas& colunas, int de, int ate, AreaTransferencia& pedaco) {
        LinhasTransferencia linhas(std::move(pedaco));
        for (int i = de; i < ate; ++i) {
            const int registro = posicoes[std::size_t(i)];
            if (registro >= 0)  // else a marked record that is gone
                linhas.Registro(colunas, registro);
        }
        pedaco = linhas.Conteudo();
    };
    // The text and the table are one array each: the size of each piece is found first,
    // and each piece then made again and copied into its place by the thread that made
    // it, so that no piece is kept meanwhile (else the pieces and the whole, twice the
    // memory of the copy).
    std::vector<qsizetype> ondeTexto{titulos.size()}, ondeHtml{inicioHtml.size()};
    EmPedacos<AreaTransferencia>(int(posicoes.size()), MetadeDoProgresso(progresso, 0), campos, fazer,
                                 [&ondeTexto, &ondeHtml](AreaTransferencia& pedaco) {
                                     ondeTexto.push_back(ondeTexto.back() + pedaco.texto.size());
                                     ondeHtml.push_back(ondeHtml.back() + pedaco.html.size());
                                 });
    AreaTransferencia conteudo{QByteArray(ondeTexto.back(), Qt::Uninitialized),
                               QByteArray(ondeHtml.back() + qsizetype(fimHtml.size()), Qt::Uninitialized)};
    char* const texto = conteudo.texto.data();
    char* const html = conteudo.html.data();
    Copiado(texto, Bytes(titulos));
    Copiado(html, Bytes(inicioHtml));
    Copiado(html + ondeHtml.back(), fimHtml);
    EmPedacos<AreaTransferencia>(
        int(posicoes.size()), MetadeDoProgresso(progresso, 1), campos,
        [&](Colunas& colunas, int de, int ate, AreaTransferencia& pedaco) {
            fazer(colunas, de, ate, pedaco);
            const std::size_t k = std::size_t(de / RegistrosPorPedaco);
            if (pedaco.texto.size() != ondeTexto[k + 1] - ondeTexto[k]
                || pedaco.html.size() != ondeHtml[k + 1] - ondeHtml[k])
                throw sys::Exception(QString::fromUtf8("Os registros mudaram durante a cópia. Copie-os de novo."));
            Copiado(texto + ondeTexto[k], Bytes(pedaco.texto));
            Copiado(html + ondeHtml[k], Bytes(pedaco.html));
        },
        [](AreaTransferencia&) {});
    return conteudo;
}

void GravarArquivo(const QString& arquivo, const std::function<void(QIODevice&)>& escrever)
{
    QSaveFile destino(arquivo);
    const auto erro = [&] {
        const int numero = sys::fileErrorNumber(destino);
        return sys::FileError(
            QStringLiteral("Erro ao gravar o relatório %1: %2").arg(arquivo, sys::fileErrorReason(destino, numero)),
            numero);
    };
    errno = 0;
    if (!destino.open(QIODevice::WriteOnly))
        throw erro();
    auto desistir = qScopeGuard([&] { destino.cancelWriting(); });
    try {
        escrever(destino);
    } catch (const sys::Exception&) {
        if (destino.error() == QFileDevice::NoError)
            throw;
        throw erro();  // a refused write: said with the file's name and the system's number
    }
    // A full disk may show only when the last bytes go out.
    errno = 0;
    if (!destino.flush() || destino.error() != QFileDevice::NoError)
        throw erro();
    desistir.dismiss();
    sys::FileReplacement substituicao(arquivo);
    errno = 0;
    if (!destino.commit())
        throw erro();
    substituicao.replaced();
}

void AbrirRelatorio(const QString& arquivo)
{
    if (sys::OpenDocument(arquivo))
        return;
    sys::MessageDlg(QApplication::applicationDisplayName(),
                    QString::fromUtf8("Não há neste computador um programa que abra arquivos \".%1\". "
                                      "O relatório foi gravado e está em %2")
                        .arg(QFileInfo(arquivo).suffix(), arquivo),
                    sys::DialogIcon::Warning, sys::ButtonOk, sys::ButtonOk);
}
