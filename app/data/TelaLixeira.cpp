/*
 * Drives the dialog over the records kept by Lixeira, reaching the database through the shared
 * DADOS. The first showing queues FormShow, which clears out old records, then fills the filter
 * and then the list. The list's rows mirror itens_ index by index, and a command finds its record
 * through that index. After a command the filter is refilled before the list, because Listar reads
 * the filter.
 */
#include "data/TelaLixeira.h"

#include "common/Janela.h"
#include "data/DataModule.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Todas = QStringLiteral("(Todas)");

QString Momento(const QDateTime& quando)
{
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// A record's description on one line of the list.
QString NumaLinha(const QString& descricao)
{
    QString linha = descricao;
    // The pair goes first: with '\r' replaced before it, "A\r\nB" would become "A;  B" instead of
    // "A B". A lone '\r' separates with "; ", so "A\rB" reads "A; B".
    linha.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    linha.replace(QLatin1Char('\r'), QStringLiteral("; "));
    linha.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return linha;
}

}  // namespace

TfrmLixeira::TfrmLixeira(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmLixeira"));
    setWindowTitle(QStringLiteral("Lixeira"));
    FundoBranco(*this);
    resize(820, 480);

    ComboTabela = new QComboBox(this);
    ComboTabela->setObjectName(QStringLiteral("ComboTabela"));
    ComboTabela->setMinimumWidth(220);
    auto* rotulo = new QLabel(QStringLiteral("&Tabela:"), this);
    rotulo->setBuddy(ComboTabela);

    Lista = new QTableWidget(0, 4, this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setHorizontalHeaderLabels({QStringLiteral("Tabela"), QString::fromUtf8("Excluído em"),
                                      QString::fromUtf8("Usuário"), QString::fromUtf8("Descrição")});
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->verticalHeader()->hide();
    Lista->horizontalHeader()->setStretchLastSection(true);
    Lista->setWordWrap(false);

    btRestaurar
        = Botao(QStringLiteral("btRestaurar"), QStringLiteral("&Restaurar Registro"), &TfrmLixeira::btRestaurarClick);
    btExcluir
        = Botao(QStringLiteral("btExcluir"), QStringLiteral("Excluir &Definitivamente"), &TfrmLixeira::btExcluirClick);
    btEsvaziar
        = Botao(QStringLiteral("btEsvaziar"), QStringLiteral("&Esvaziar Lixeira"), &TfrmLixeira::btEsvaziarClick);
    // With autoDefault off on the three buttons, Enter means Restaurar even while another button
    // has the focus, so it never deletes.
    btRestaurar->setDefault(true);

    auto* filtro = new QHBoxLayout;
    filtro->addWidget(rotulo);
    filtro->addWidget(ComboTabela);
    filtro->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btRestaurar);
    botoes->addWidget(btExcluir);
    botoes->addStretch();
    botoes->addWidget(btEsvaziar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtro);
    layout->addWidget(Lista);
    layout->addLayout(botoes);

    // `activated` comes from a choice by the user, not from clear() or setCurrentIndex(), so
    // refilling the combo in ListarTabelas does not run the list query again.
    AoSinal(ComboTabela, &QComboBox::activated, [this] { ComboTabelaChange(); });
    AoSinal(Lista, &QTableWidget::cellDoubleClicked, [this] { btRestaurarClick(); });
}

QPushButton* TfrmLixeira::Botao(const QString& nome, const QString& texto, void (TfrmLixeira::*handler)())
{
    auto* botao = new QPushButton(texto, this);
    botao->setObjectName(nome);
    botao->setAutoDefault(false);
    AoSinal(botao, &QPushButton::clicked, [this, handler] { (this->*handler)(); });
    return botao;
}

void TfrmLixeira::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mostrada_)
        return;
    // A window hidden and shown again gets another show event; the flag keeps the centring and the
    // removal of old records to the first one.
    mostrada_ = true;
    Centralizar(*this);
    // The notice of old records appears over the window, once it is on screen.
    QTimer::singleShot(0, this, [this] { sys::Guard([this] { FormShow(); }); });
}

void TfrmLixeira::FormShow()
{
    // Old records leave before the combo and the list are filled, so neither shows what has just
    // been removed.
    RemoverAntigos();
    ListarTabelas();
    Listar();
    Lista->setFocus();
}

void TfrmLixeira::RemoverAntigos()
{
    const qint64 antigos = Lixeira::ContarAntigos(DADOS->Query, DiasNaLixeira);
    if (antigos == 0)
        return;
    // The message only announces: there is no answer to refuse with, and the removal follows once
    // it is closed.
    sys::ShowMessage(antigos == 1
                         ? QString::fromUtf8("Um registro está na lixeira há mais de %1 dias e será removido dela "
                                             "definitivamente.")
                               .arg(DiasNaLixeira)
                         : QString::fromUtf8("%1 registros estão na lixeira há mais de %2 dias e serão removidos dela "
                                             "definitivamente.")
                               .arg(antigos)
                               .arg(DiasNaLixeira));
    Lixeira::RemoverAntigos(DADOS->Base, DiasNaLixeira);
}

void TfrmLixeira::ListarTabelas()
{
    // Read before clear(), which would lose the choice. When the table has no more records in the
    // trash, findText gives -1 and max turns that into 0, "(Todas)".
    const QString atual = TabelaFiltrada();
    ComboTabela->clear();
    ComboTabela->addItem(Todas);
    ComboTabela->addItems(Lixeira::TabelasNaLixeira(DADOS->Query));
    ComboTabela->setCurrentIndex(std::max(0, ComboTabela->findText(atual)));
}

void TfrmLixeira::ComboTabelaChange()
{
    Listar();
}

QString TfrmLixeira::TabelaFiltrada() const
{
    // Index 0 is "(Todas)" and -1 an empty combo; both give an empty name, which stands for no
    // filter.
    return ComboTabela->currentIndex() > 0 ? ComboTabela->currentText() : QString();
}

void TfrmLixeira::Listar()
{
    // Row n of Lista must stay itens_[n], as Selecionado relies on it. Letting the user sort the
    // table would break that and make a command act on another record.
    itens_ = Lixeira::Listar(DADOS->Query, TabelaFiltrada());
    Lista->setRowCount(int(itens_.size()));
    for (int linha = 0; linha < int(itens_.size()); ++linha) {
        const Lixeira::Item& item = itens_[std::size_t(linha)];
        const QString textos[] = {item.tabela, Momento(item.excluidoEm), item.usuario, NumaLinha(item.descricao)};
        for (int coluna = 0; coluna < 4; ++coluna) {
            auto* celula = new QTableWidgetItem(textos[coluna]);
            if (coluna == 3)
                celula->setToolTip(QString(item.descricao).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            Lista->setItem(linha, coluna, celula);
        }
    }
    for (int coluna = 0; coluna < 3; ++coluna)
        Lista->resizeColumnToContents(coluna);  // the description takes the rest; its whole text is its tip
    // Selecting the first row gives Enter and the buttons a record to work on right after each
    // refill.
    if (!itens_.empty())
        Lista->selectRow(0);
    const bool temItens = !itens_.empty();
    btRestaurar->setEnabled(temItens);
    btExcluir->setEnabled(temItens);
    btEsvaziar->setEnabled(temItens);
}

const Lixeira::Item* TfrmLixeira::Selecionado() const
{
    const QList<QTableWidgetItem*> escolhidos = Lista->selectedItems();
    if (escolhidos.isEmpty())
        return nullptr;
    // Whole rows are selected, so the first selected cell already tells the row. The pointer
    // returned leads into itens_ and is good only until the next Listar.
    const int linha = escolhidos.front()->row();
    return linha >= 0 && linha < int(itens_.size()) ? &itens_[std::size_t(linha)] : nullptr;
}

const Lixeira::Item& TfrmLixeira::ExigirSelecionado() const
{
    const Lixeira::Item* item = Selecionado();
    if (!item) {
        sys::ShowMessage(QStringLiteral("Selecione um Registro da Lixeira"));
        // Abort leaves by an exception, ending the click handler; were it to return, the line
        // below would dereference null.
        sys::Abort();
    }
    return *item;
}

void TfrmLixeira::btRestaurarClick()
{
    // A copy, not a reference: it stays whole whatever happens to itens_ while a message is open.
    const Lixeira::Item item = ExigirSelecionado();
    try {
        const QString tabela = Lixeira::Restaurar(DADOS->Base, item.id);
        sys::ShowMessage(QString::fromUtf8("Registro Restaurado na Tabela %1").arg(tabela));
    } catch (const Lixeira::Recusa& recusa) {
        sys::ShowMessage(recusa.message());
    }
    // Reached after a refusal too, so the screen then shows what the trash really holds.
    ListarTabelas();
    Listar();
}

void TfrmLixeira::btExcluirClick()
{
    const Lixeira::Item item = ExigirSelecionado();
    // The three values go into one arg() call, so a "%1" inside the record's description is not
    // taken for a placeholder. No is the default button, as nothing brings the record back
    // afterwards.
    if (!sys::Confirm(QStringLiteral("Excluir Definitivamente"),
                      QString::fromUtf8("Excluir definitivamente o registro da tabela %1 excluído em %2?\r%3\rEle não "
                                        "poderá mais ser restaurado.")
                          .arg(item.tabela, Momento(item.excluidoEm), item.descricao),
                      sys::ButtonNo))
        return;
    try {
        Lixeira::ExcluirDefinitivamente(DADOS->Base, item.id);
    } catch (const Lixeira::Recusa& recusa) {
        sys::ShowMessage(recusa.message());
    }
    ListarTabelas();
    Listar();
}

void TfrmLixeira::btEsvaziarClick()
{
    const QString tabela = TabelaFiltrada();
    const QString quais = tabela.isEmpty()
        ? QString::fromUtf8("todos os %1 registros da lixeira").arg(itens_.size())
        : QString::fromUtf8("os %1 registros da tabela %2 na lixeira").arg(itens_.size()).arg(tabela);
    if (!sys::Confirm(
            QStringLiteral("Esvaziar Lixeira"),
            QString::fromUtf8("Excluir definitivamente %1? Eles não poderão mais ser restaurados.").arg(quais),
            sys::ButtonNo))
        return;
    Lixeira::Esvaziar(DADOS->Base, tabela);
    ListarTabelas();
    Listar();
}
