/*
 * Exports a data set as an xlsx workbook through libxlsxwriter. ExportarXlsx opens a temporary
 * file in the report's folder, has EscreverFolha fill one sheet, closes the workbook and renames
 * the file over the report, so a failure or a cancel on the way leaves an earlier report as it
 * was. EscreverFolha writes the titles and then the records strictly from top to bottom, measuring
 * the texts as it goes to set the column widths at the end. Library errors become exceptions in
 * Conferir and ConferirGravacao.
 */
#include "common/Planilha.h"

#include "common/Formulas.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "sys/Exception.h"
#include "sys/FileError.h"
#include "sys/Formats.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Progress is reported at records 0, 1024, 2048 and so on, which is also how often a cancel can be
// noticed.
constexpr int RegistrosEntreAvisos = 1024;
constexpr int MaiorTexto = 32767;  // what a spreadsheet cell holds
constexpr int MaiorNomeDeFolha = 31;
// Column widths, in widths of a digit of the sheet's font: capitals and the bold
// titles are wider than a digit, and a cell has a margin; memos wrap within their
// narrower limit.
constexpr double LarguraDaLetra = 1.2, MargemDaCelula = 1.5, MaiorLargura = 100, MaiorLarguraDeMemo = 50;

struct Formatos {
    lxw_format* titulo;
    lxw_format* dinheiro;
    lxw_format* data;
    lxw_format* dataHora;
    lxw_format* hora;
    lxw_format* memo;
};

// The workbook owns the format and frees it when it closes, so callers must not free it.
lxw_format* NovoFormato(lxw_workbook* pasta, const char* numeros)
{
    lxw_format* formato = workbook_add_format(pasta);
    format_set_num_format(formato, numeros);
    return formato;
}

// The initialisers follow the order of the fields in Formatos; a field added or moved there must
// move here too.
Formatos FormatosDe(lxw_workbook* pasta)
{
    Formatos f{workbook_add_format(pasta),       NovoFormato(pasta, "\"R$ \"#,##0.00;-\"R$ \"#,##0.00"),
               NovoFormato(pasta, "dd/mm/yyyy"), NovoFormato(pasta, "dd/mm/yyyy hh:mm:ss"),
               NovoFormato(pasta, "hh:mm:ss"),   workbook_add_format(pasta)};
    format_set_bold(f.titulo);
    format_set_text_wrap(f.memo);
    return f;
}

// Milliseconds become a fraction of the seconds: 12 s and 250 ms give 12.25.
lxw_datetime MomentoDe(const QDate& data, const QTime& hora)
{
    return lxw_datetime{data.year(), data.month(), data.day(), hora.hour(), hora.minute(),
                        hora.second() + hora.msec() / 1000.0};
}

// Turns a scaled integer into its value: 123450 units with 2 places are divided by 100 and give
// 1234.5.
double Numero(std::int64_t unidades, int casas)
{
    double divisor = 1;
    for (int i = 0; i < casas; ++i)
        divisor *= 10;
    return double(unidades) / divisor;
}

// Writes one value in the cell form its type asks for. A null or a Blob writes nothing and still
// counts as success, so its cell stays empty.
lxw_error Celula(lxw_worksheet* folha, lxw_row_t linha, lxw_col_t coluna, const dataset::Field& campo, int registro,
                 const Formatos& f)
{
    using dataset::FieldType;
    if (campo.IsNullAt(registro))
        return LXW_NO_ERROR;
    switch (campo.DataType()) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
        return worksheet_write_number(folha, linha, coluna, double(campo.AsIntegerAt(registro)), nullptr);
    case FieldType::BCD:
        return worksheet_write_number(folha, linha, coluna, Numero(campo.AsUnitsAt(registro, campo.Digits()), campo.Digits()),
                                      f.dinheiro);
    case FieldType::FMTBcd:
        return worksheet_write_number(folha, linha, coluna, Numero(campo.AsUnitsAt(registro, campo.Digits()), campo.Digits()),
                                      nullptr);
    case FieldType::Float: return worksheet_write_number(folha, linha, coluna, campo.AsFloatAt(registro), nullptr);
    case FieldType::Boolean:
        return worksheet_write_boolean(folha, linha, coluna, campo.AsIntegerAt(registro) != 0, nullptr);
    case FieldType::Date: {
        lxw_datetime momento = MomentoDe(campo.AsDateAt(registro), QTime(0, 0));
        return worksheet_write_datetime(folha, linha, coluna, &momento, f.data);
    }
    case FieldType::DateTime: {
        const QDateTime valor = campo.AsDateTimeAt(registro);
        lxw_datetime momento = MomentoDe(valor.date(), valor.time());
        return worksheet_write_datetime(folha, linha, coluna, &momento, f.dataHora);
    }
    case FieldType::Time: {
        const fb::Time valor = std::get<fb::Time>(campo.ValueAt(registro));
        // QTime stops at milliseconds, so the fraction of a second comes from the value's own
        // units instead.
        const QTime hora = valor.toQTime();
        const double fracao = double(valor.units() % fb::Time::unitsPerSecond) / fb::Time::unitsPerSecond;
        // Day 1899-12-31 is serial day 0 for the library, which leaves just the time of day in the
        // cell: 06:00 is stored as 0.25.
        lxw_datetime momento{1899, 12, 31, hora.hour(), hora.minute(), hora.second() + fracao};
        return worksheet_write_datetime(folha, linha, coluna, &momento, f.hora);
    }
    case FieldType::Blob: return LXW_NO_ERROR;
    default:
        // Longer text is cut, because the library refuses a string over the cell limit and the
        // whole export would then fail. The UTF-8 bytes live until the call returns.
        return worksheet_write_string(folha, linha, coluna,
                                      campo.AsStringAt(registro).left(MaiorTexto).toUtf8().constData(),
                                      campo.DataType() == FieldType::Memo ? f.memo : nullptr);
    }
}

void Conferir(lxw_error erro, const QString& arquivo)
{
    if (erro != LXW_NO_ERROR)
        throw sys::Exception(QStringLiteral("Erro ao gravar a planilha %1: %2")
                                 .arg(arquivo, QString::fromUtf8(lxw_strerror(erro))));
}

// Closing the workbook writes the file: its failures are the file system's.
void ConferirGravacao(lxw_error erro, const QString& arquivo)
{
    // Read before anything else can change errno. The caller clears it just before closing, so 0
    // here means the system gave no reason and the library's own text is used.
    const int numero = errno;
    if (erro != LXW_NO_ERROR)
        throw sys::FileError(
            QStringLiteral("Erro ao gravar a planilha %1: %2")
                .arg(arquivo, numero ? sys::systemErrorText(numero) : QString::fromUtf8(lxw_strerror(erro))),
            numero);
}

// The characters of the longest line of a text.
qsizetype LinhaMaisLonga(const QString& texto)
{
    // "ab" and "abcde" on two lines give 5; an empty text gives 0.
    qsizetype maior = 0;
    for (const QStringView linha : QStringView(texto).split(u'\n'))
        maior = std::max(maior, linha.size());
    return maior;
}

// How many characters the cell shows: money in its own form, the text (its longest
// line) otherwise; nothing for a null or a binary value.
qsizetype LetrasDaCelula(const dataset::Field& campo, int registro)
{
    using dataset::FieldType;
    if (campo.IsNullAt(registro) || campo.DataType() == FieldType::Blob)
        return 0;
    // The cell shows the currency sign and separators, so the formatted text is measured rather
    // than the bare number.
    if (campo.DataType() == FieldType::BCD)
        return sys::formats().money(campo.AsUnitsAt(registro, campo.Digits()), campo.Digits()).size();
    return LinhaMaisLonga(campo.AsStringAt(registro));
}

double LarguraDaColuna(const dataset::Field& campo, qsizetype letras)
{
    const double maior = campo.DataType() == dataset::FieldType::Memo ? MaiorLarguraDeMemo : MaiorLargura;
    // Ten characters give 10 * 1.2 + 1.5 = 13.5; two hundred would give 241.5 and are held to 100,
    // or to 50 in a memo column.
    return std::min(maior, double(letras) * LarguraDaLetra + MargemDaCelula);
}

// Row 0 holds the titles, so record n goes to row n + 1. The order of the loops matters: in
// constant memory mode the library cannot go back to a row already sent out.
void EscreverFolha(lxw_workbook* pasta, const dataset::ClientDataSet& dados, const QString& tabela,
                   const ProgressoRelatorio& progresso, const QString& arquivo)
{
    lxw_worksheet* folha = workbook_add_worksheet(pasta, NomeDaFolha(tabela).toUtf8().constData());
    if (!folha)
        throw sys::Exception(QStringLiteral("Erro ao gravar a planilha %1").arg(arquivo));
    const Formatos f = FormatosDe(pasta);
    const std::vector<dataset::Field*>& campos = dados.Fields();
    std::vector<qsizetype> letras(campos.size());
    for (lxw_col_t c = 0; c < campos.size(); ++c) {
        // The title sets the starting width, so a column with only nulls still shows its name.
        letras[c] = LinhaMaisLonga(campos[c]->FieldName());
        Conferir(worksheet_write_string(folha, 0, c, campos[c]->FieldName().toUtf8().constData(), f.titulo), arquivo);
    }
    worksheet_freeze_panes(folha, 1, 0);
    const int total = dados.RecordCount();
    for (int registro = 0; registro < total; ++registro) {
        // Record 0 is included, so the work can be cancelled before any record is written; an
        // empty data set makes no progress call.
        if (progresso && registro % RegistrosEntreAvisos == 0 && !progresso(registro, total))
            throw sys::EAbort();
        for (lxw_col_t c = 0; c < campos.size(); ++c) {
            Conferir(Celula(folha, lxw_row_t(registro + 1), c, *campos[c], registro, f), arquivo);
            letras[c] = std::max(letras[c], LetrasDaCelula(*campos[c], registro));
        }
    }
    // The widths go into the file at its close, so they can follow the rows.
    for (lxw_col_t c = 0; c < campos.size(); ++c) {
        const bool memo = campos[c]->DataType() == dataset::FieldType::Memo;
        Conferir(worksheet_set_column(folha, c, c, LarguraDaColuna(*campos[c], letras[c]), memo ? f.memo : nullptr),
                 arquivo);
    }
}

} // namespace

// The steps depend on their order: forbidden characters are replaced first, then apostrophes are
// stripped, and the length is cut last.
QString NomeDaFolha(const QString& tabela)
{
    QString nome = tabela.trimmed();
    for (QChar& c : nome)
        if (QStringView(u":\\/?*[]").contains(c))
            c = u'_';
    const auto semApostrofos = [&nome] {
        while (nome.startsWith(u'\''))
            nome.remove(0, 1);
        while (nome.endsWith(u'\''))
            nome.chop(1);
    };
    semApostrofos();
    if (nome.size() > MaiorNomeDeFolha) {
        nome.truncate(MaiorNomeDeFolha);
        // The cut may fall between the two halves of a surrogate pair; the half left over would
        // not be valid text.
        if (nome.back().isHighSurrogate())
            nome.chop(1);
        // The cut can bring an inner apostrophe to the end, so they are stripped again.
        semApostrofos();
    }
    // Blank names and names made of apostrophes alone end up here.
    if (nome.isEmpty())
        return QStringLiteral("Planilha1");
    if (nome.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        nome += u'_';  // a name Excel keeps for itself
    return nome;
}

void ExportarXlsx(dataset::ClientDataSet& dados, const QString& tabela, const ProgressoRelatorio& progresso)
{
    dados.CheckActive();
    const QString arquivo = ArquivoRelatorio(tabela, QStringLiteral("xlsx"));
    // The title takes one of the LXW_ROW_MAX rows, so the most records allowed is one less. This
    // is checked before any file is created.
    if (dados.RecordCount() >= int(LXW_ROW_MAX))
        throw sys::Exception(QString::fromUtf8("Uma planilha comporta no máximo %1 registros; a tabela mostra %2")
                                 .arg(sys::formats().locale().toString(int(LXW_ROW_MAX - 1)),
                                      sys::formats().locale().toString(dados.RecordCount())));
    // Written beside the report under a passing name, put in its place only when whole.
    const QFileInfo destino(arquivo);
    // Being in the destination folder keeps the final rename within one file system. Until
    // auto-removal is turned off, leaving this function by an exception deletes the file.
    QTemporaryFile parcial(destino.dir().filePath(destino.completeBaseName() + QStringLiteral("-XXXXXX.xlsx")));
    errno = 0;
    if (!parcial.open()) {
        const int numero = sys::fileErrorNumber(parcial);
        throw sys::FileError(
            QStringLiteral("Erro ao gravar a planilha %1: %2").arg(arquivo, sys::fileErrorReason(parcial, numero)),
            numero);
    }
    // Readable like the other reports, not only by its owner as a passing file is.
    parcial.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Only the name is needed from here on: the library opens the file itself by its path.
    parcial.close();
    const QByteArray caminho = QFile::encodeName(parcial.fileName());
    // Kept in a variable because opcoes.tmpdir holds a bare pointer into it.
    const QByteArray temporarios = QFile::encodeName(destino.absolutePath());
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = LXW_TRUE;  // rows go out as they are written
    opcoes.tmpdir = const_cast<char*>(temporarios.constData());
    lxw_workbook* pasta = workbook_new_opt(caminho.constData(), &opcoes);
    if (!pasta)
        throw sys::Exception(QStringLiteral("Erro ao gravar a planilha %1").arg(arquivo));
    {
        // On an exception this closes and frees the workbook, before parcial, declared outside the
        // block, deletes the file.
        auto fechar = qScopeGuard([pasta] { workbook_close(pasta); });
        dados.DisableControls();
        const auto religar = qScopeGuard([&dados] { dados.EnableControls(); });
        EscreverFolha(pasta, dados, tabela, progresso, arquivo);
        // workbook_close frees the workbook even when it fails, so the guard must be dismissed
        // first or it would close it twice.
        fechar.dismiss();
        errno = 0;
        ConferirGravacao(workbook_close(pasta), arquivo);
    }
    if (std::rename(caminho.constData(), QFile::encodeName(arquivo).constData()) != 0) {
        const int numero = errno;
        throw sys::FileError(
            QStringLiteral("Erro ao gravar a planilha %1: %2").arg(arquivo, sys::systemErrorText(numero)), numero);
    }
    // The temporary name no longer exists after the rename, so there is nothing left for parcial
    // to remove.
    parcial.setAutoRemove(false);
    AbrirRelatorio(arquivo);
}
