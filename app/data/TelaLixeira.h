#pragma once

#include "base/Lixeira.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;

// The trash of the connected database: the deleted records newest first, a filter by
// table, and the commands that bring a record back or remove it for good. On opening it
// removes, after saying so, what has been in it longer than DiasNaLixeira days.
class TfrmLixeira : public QDialog {
    Q_OBJECT

public:
    static constexpr int DiasNaLixeira = 90;

    explicit TfrmLixeira(QWidget* dono);

    QComboBox* ComboTabela;  // "(Todas)" or one table
    QTableWidget* Lista;     // Tabela, Excluído em, Usuário, Descrição
    QPushButton* btRestaurar;
    QPushButton* btExcluir;
    QPushButton* btEsvaziar;

    void FormShow();
    void ComboTabelaChange();
    void btRestaurarClick();
    void btExcluirClick();
    void btEsvaziarClick();

    // The records listed, in the list's order.
    const std::vector<Lixeira::Item>& Itens() const { return itens_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* Botao(const QString& nome, const QString& texto, void (TfrmLixeira::*handler)());
    void RemoverAntigos();
    void ListarTabelas();
    void Listar();
    QString TabelaFiltrada() const;
    const Lixeira::Item* Selecionado() const;
    const Lixeira::Item& ExigirSelecionado() const;

    std::vector<Lixeira::Item> itens_;
    bool mostrada_ = false;
};
