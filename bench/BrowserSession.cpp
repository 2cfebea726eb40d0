/*
 * Runs the browser's own form and data module on the bench table, calling their handlers directly
 * so that each user operation becomes one method. The constructor writes the connection settings
 * into the global Estado, creates DADOS and then the form; the later methods work on these
 * globals, so a second session alive at the same time would overwrite the first one's settings.
 * OpenTable has to come before the methods that order, search, sum, filter or export the rows. The
 * remaining methods read back the outcome from the dataset, the report file or the clipboard.
 */
#include "BrowserSession.h"

#include "BenchRows.h"
#include "base/Estado.h"
#include "base/Filtro.h"
#include "base/Vocabulario.h"
#include "browser/Formulario.h"
#include "common/Formulas.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <vector>

namespace bench {

namespace {

const QString BenchTableName = QStringLiteral("BENCH");

dataset::ClientDataSet& Tabela()
{
    return DADOS->TABELA;
}

// A text reduced to its base letters in capitals: "João" and "JOAO" give "JOAO".
QString Letters(const QString& text)
{
    // Form D splits "ã" into "a" and a combining tilde; the tilde is a non-spacing mark and is
    // dropped, which leaves the bare letter.
    QString letters;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            letters += c.toUpper();
    return letters;
}

} // namespace

BrowserSession::BrowserSession(const Server& server, const BenchTable& table)
{
    if (!programFolder_.isValid())
        throw ClientError("no temporary program folder");
    // The settings go in before CriarDADOS, since the connection may already be up when it
    // returns.
    EstadoAplicacao& estado = Estado();
    estado.CaminhoApp = programFolder_.path() + QLatin1Char('/');
    estado.ServidorIP = QString::fromStdString(server.host);
    estado.CaminhoBanco = QString::fromStdString(table.path);
    estado.UsuarioBanco = QString::fromStdString(server.user);
    estado.SenhaBanco = QString::fromStdString(server.password);
    CriarDADOS();
    if (!DADOS->Base.connected())
        DADOS->Conectar();  // says why it cannot connect
    QDir().mkpath(estado.CaminhoApp + QStringLiteral("Relatorios"));  // as the main window does at start
    form_ = std::make_unique<TfrmForm>(nullptr);
    // The browser's table list, with the bench table chosen.
    form_->Tabela->addItem(BenchTableName);
    form_->Tabela->setCurrentIndex(0);
}

BrowserSession::~BrowserSession()
{
    // The form goes first, in reverse order of creation, while DADOS still exists.
    form_.reset();
    DestruirDADOS();
}

void BrowserSession::PrepareOpen()
{
    // Order and command text are cleared too, so that the next OpenTable doesn't inherit an
    // earlier SetOrder.
    Tabela().SetIndexFieldNames(QString());
    Tabela().SetCommandText(QString());
    Tabela().Close();
}

void BrowserSession::OpenTable()
{
    fb::Query& leitura = DADOS->IBTable;
    leitura.close();
    leitura.setSql(QStringLiteral("select * from ") + BenchTableName);
    leitura.open();
    Tabela().Close();
    Tabela().Open();
}

void BrowserSession::SizeColumns()
{
    form_->AjustaColunas(form_->DBGrid1);
}

void BrowserSession::SetOrder(const QString& indexFieldNames)
{
    Tabela().SetIndexFieldNames(indexFieldNames);
}

bool BrowserSession::LocateLastRow()
{
    // The search text is in small letters and only the start of the name, so both options are
    // needed for it to match.
    return Tabela().Locate(QStringLiteral("NOME"), {QString::fromUtf8(LastRowSearch)},
                           dataset::CaseInsensitive | dataset::PartialKey);
}

QString BrowserSession::SumMoney() const
{
    return SomaColuna(QStringLiteral("VALOR"), form_->DS);
}

int BrowserSession::FindDocument() const
{
    return RegistroComDocumento(Tabela().FieldByName(QStringLiteral("NOME")), QString::fromUtf8(LastRowName), -1);
}

void BrowserSession::FilterContains()
{
    const QString coluna = QStringLiteral("NOME");
    const QString palavra = TipoCampo(Tabela().FieldByName(coluna).DataType());
    // Replaces the whole filter by this single condition, so repeated calls don't pile up
    // conditions.
    Navegador().FiltroAtual = {
        NovaCondicao(coluna, palavra, Operador::Contem, QString::fromUtf8(FilterText), QString())};
    form_->BtFiltroClick();
}

void BrowserSession::ExportHtml()
{
    form_->Imprimir1Click();
}

void BrowserSession::ExportTxt()
{
    form_->ExportarparaTXT1Click();
}

void BrowserSession::CopyToClipboard()
{
    form_->CopiarparareadeTransferncia1Click();
}

std::int64_t BrowserSession::ReportLines(const QString& extension) const
{
    QFile report(Estado().CaminhoApp + QStringLiteral("Relatorios/") + BenchTableName + QLatin1Char('.') + extension);
    // A report that can't be opened gives -1, distinct from 0 for an empty one.
    if (!report.open(QIODevice::ReadOnly))
        return -1;
    std::int64_t lines = 0;
    while (!report.atEnd()) {
        const QByteArray block = report.read(1 << 20);
        // Counts line feeds, so a last line without one is not included.
        lines += block.count('\n');
    }
    return lines;
}

std::int64_t BrowserSession::ClipboardLines() const
{
    return sys::ClipboardText().count(QLatin1String("\r\n"));
}

int BrowserSession::RecordCount() const
{
    return Tabela().RecordCount();
}

int BrowserSession::RecNo() const
{
    return Tabela().RecNo();
}

// Checks ascending order on base letters, the fields compared in the order given; equal neighbours
// pass. "João" followed by "Joana" fails, as JOANA sorts before JOAO.
bool BrowserSession::OrderedByLetters(const QString& fieldNames) const
{
    std::vector<const dataset::Field*> fields;
    for (const QString& name : fieldNames.split(QLatin1Char(';')))
        fields.push_back(&Tabela().FieldByName(name));
    QStringList previous;
    for (int row = 0; row < Tabela().RecordCount(); ++row) {
        QStringList keys;
        for (const dataset::Field* field : fields) {
            if (field->IsNullAt(row))
                break;
            keys << Letters(field->AsStringAt(row));
        }
        // A row with a null in one of the fields is left out, and its neighbours are compared with
        // each other.
        if (keys.size() != qsizetype(fields.size()))
            continue;
        if (!previous.isEmpty() && std::lexicographical_compare(keys.begin(), keys.end(), previous.begin(), previous.end()))
            return false;
        previous = keys;
    }
    return true;
}

} // namespace bench
