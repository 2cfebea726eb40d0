/*
 * Checks taxpayer numbers, asks for confirmation and writes the reports. The document checks take
 * their verdict from the column rules and add the beep and message through one shared helper. Both
 * exports require an active data set and write through another helper that keeps its controls
 * disabled meanwhile; only the HTML one then opens the result.
 */
#include "common/Formulas.h"

#include "base/Estado.h"
#include "base/RegrasColunas.h"
#include "dataset/ClientDataSet.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Processes.h"

#include <QScopeGuard>

namespace {

// A wrong number beeps and shows `mensagem`.
bool Conferido(bool certo, const QString& mensagem)
{
    // A right number passes silently; only a wrong one reaches the user.
    if (certo)
        return true;
    sys::Beep();
    sys::ShowMessage(mensagem);
    return false;
}

// The grid does not repaint while a report reads the records, and comes back however it ends.
void GravarComControlesDesligados(dataset::ClientDataSet& dados, const QString& arquivo,
                                  const std::function<void(QIODevice&)>& escrever)
{
    dados.DisableControls();
    // Set up right after the disabling, so the two calls stay paired even when the writing throws.
    const auto religar = qScopeGuard([&dados] { dados.EnableControls(); });
    GravarArquivo(arquivo, escrever);
}

} // namespace

void ValidaDocumento(const QString& texto)
{
    const QString digitos = SemPontuacao(texto);
    if (digitos.isEmpty())
        return;
    // Counted without the mask: "390.533.447-05" has 14 characters as typed but 11 here, so it
    // goes to the CPF check.
    if (digitos.size() > 11)
        ValidaCNPJ(digitos);
    else
        ValidaCPF(digitos);
}

bool ValidaCPF(const QString& texto)
{
    return Conferido(CpfConfere(texto), QStringLiteral("CPF Incorreto, Corriga o CPF ou deixe em branco"));
}

bool ValidaCNPJ(const QString& texto)
{
    return Conferido(CnpjConfere(texto), QString::fromUtf8("CNPJ Inválido, Corriga o CNPJ ou deixe em branco!"));
}

void Confirma(const QString& legenda, const QString& texto)
{
    // The window manager cuts a long caption: the question also opens the text.
    const QString pergunta = legenda.trimmed() + QLatin1Char('\r') + texto;
    if (!sys::Confirm(legenda, pergunta, sys::ButtonNo))
        sys::Abort();
}

QString ArquivoRelatorio(const QString& tabela, const QString& extensao)
{
    // `CaminhoApp` is joined as it is, so it must end with a slash.
    return Estado().CaminhoApp + QStringLiteral("Relatorios/") + tabela.trimmed() + QLatin1Char('.') + extensao;
}

void ExportarHtml(dataset::ClientDataSet& dados, const QString& tabela, const QString& extensao,
                  const ProgressoRelatorio& progresso)
{
    // Comes first, so that a closed data set fails before any file is touched.
    dados.CheckActive();
    const QString arquivo = ArquivoRelatorio(tabela, extensao);
    GravarComControlesDesligados(
        dados, arquivo, [&](QIODevice& destino) { EscreverHtml(destino, dados, tabela.trimmed(), progresso); });
    // Reached only when the writing did not throw.
    sys::OpenDocument(arquivo);
}

void ExportarTxt(dataset::ClientDataSet& dados, const QString& arquivo, const ProgressoRelatorio& progresso)
{
    dados.CheckActive();
    GravarComControlesDesligados(dados, arquivo,
                                 [&](QIODevice& destino) { EscreverTxt(destino, dados, progresso); });
}
