#pragma once

#include "base/Filtro.h"
#include "dataset/DataSource.h"

#include <QDialog>
#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStatusBar;
class QToolButton;

namespace dbctrls {
class DBGrid;
class DBNavigator;
} // namespace dbctrls
namespace sys { class KeyPreview; }

// What the browser knows of the open table, kept for the whole run (it outlasts the
// window); opening a table sets it anew before anything reads it.
struct EstadoNavegador {
    bool TemCalculo = false;  // the CALCULAR columns are the items of ListaCampos
    bool TemValidacao = false;
    QString CampoValidacao;
    bool TemAutoNumero = false;
    QString CampoAutoNumero;
    bool TemDataDoDia = false;
    QString CampoDataDoDia;
    Filtro FiltroAtual;
    Filtro FiltroAplicado;  // the conditions of the records read (those executed)
    QString OperadorFiltro;
    QString DescricaoRegistro;  // the current record, one "column = value" line per column
    QString Tabela;             // the table TABELA holds, without blanks; empty when none
};

EstadoNavegador& Navegador();

// The record browser "Formulário": one table of the database in a grid, with its
// column settings from Config.dat, a filter applied by the server and an ordering
// applied to the cached records.
class TfrmForm : public QDialog {
    Q_OBJECT

public:
    explicit TfrmForm(QWidget* dono);
    ~TfrmForm() override;

    QFrame* Panel1;
    QGroupBox* GroupBox1;  // "Selecione Uma Tabela"
    QComboBox* Tabela;
    QToolButton* SpeedButton1;  // "&Formatar Campos"
    QToolButton* btCad;   // "&Cadastrar / Editar"
    QToolButton* btCalc;  // "&Calculadora"
    QToolButton* SpeedButton3;  // "&Exportar"; its context menu is Popup
    QMenu* Popup;
    QAction* Imprimir1;
    QAction* ExportarparaExcel1;
    QAction* ExportarparaWord1;
    QAction* ExportarparaTXT1;
    QAction* CopiarparareadeTransferncia1;
    QAction* ExportarparaXLSX1;

    QGroupBox* GroupBox2;  // "Filtrar Campos"
    QLabel* Label1;
    QComboBox* Campo;
    QComboBox* Comboopcao;
    QLineEdit* Filtro1;
    QLabel* Label2;
    QLineEdit* Filtro2;
    QToolButton* btE;
    QListWidget* LFiltro;
    QToolButton* BtFiltro;
    QToolButton* SpeedButton5;  // "&Limpar Filtro"

    QGroupBox* GroupBox3;  // "Ordenar Campos"
    QLabel* Label3;
    QComboBox* OrdCampos;
    QToolButton* btOrdenar;  // "&Limpar Ordenação"
    QLineEdit* Edit1;        // the ordering columns joined by ";"

    dbctrls::DBNavigator* DBNavigator1;
    dbctrls::DBGrid* DBGrid1;
    QStatusBar* StatusBar1;
    QLabel* Painel[3];  // record count, sums of the CALCULAR columns, the search and deletion keys
    QListWidget* ListaCampos;  // hidden: the CALCULAR columns
    dataset::DataSource DS;
    QObject* ActionList1;
    QAction* Calcula;
    QAction* Deletar;

    // Widens the grid's columns to fit their values (one running maximum for the pass).
    void AjustaColunas(dbctrls::DBGrid* grid);

    void FormCreate();
    void FormShow();
    void TabelaChange();
    void DBGrid1DblClick();
    void btCalcClick();
    void btCadClick();
    void SpeedButton1Click();
    void ComboopcaoChange();
    void ComboopcaoExit();
    void btEClick();
    void BtFiltroClick();
    void SpeedButton5Click();
    void OrdCamposCloseUp();
    void btOrdenarClick();
    void DeletarExecute();
    void DSStateChange();
    void DSUpdateData();
    void DSDataChange();
    void CalculaExecute();
    void SpeedButton3Click();
    void Imprimir1Click();
    void ExportarparaExcel1Click();
    void ExportarparaWord1Click();
    void ExportarparaTXT1Click();
    void CopiarparareadeTransferncia1Click();
    void ExportarparaXLSX1Click();

    // Puts the title line (when `titulos`) and the grid's selected rows on the clipboard;
    // with no row selected the clipboard keeps what it holds.
    void CopyGrid(dbctrls::DBGrid* grid, bool titulos);

    // Keys seen before the focused control; true when the key is used up.
    bool FormKeyDown(const QKeyEvent& tecla);

    // Closing asks first when the open table holds work not stored, whatever closes the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CriarPainelSuperior();
    void CriarFiltro();
    void CriarOrdenacao();
    void CriarGrade();
    void CriarBarraDeStatus();
    void CriarPopup();
    QAction* ItemPopup(const QString& nome, const QString& texto, void (TfrmForm::*handler)());
    void DefinirOrdemDeTabulacao();
    bool TeclaDoControle(QObject* controle, const QKeyEvent& tecla);
    void ControleSaiu(QObject* controle);

    bool TemTabela() const;
    QString TabelaAberta() const;  // the chosen table, without blanks
    QStringList ColunasDoCampo() const;
    void ReiniciarEstado();
    void AbrirTabela();
    void ConfirmarDescarte();
    void AplicarConfiguracoes();
    void PreencherAutoNumero();
    void ConferirDocumento();
    void AvisarDocumentoRepetido(const QString& documento);
    void ExportarHtmlComo(const QString& extensao);
    void Procurar();
    void ExcluirPelaPosicao();

    dataset::DataSetState estadoAnterior_ = dataset::DataSetState::Inactive;
    bool mostrada_ = false;
    int indiceAberto_ = -1;  // the open table's item in Tabela
    QString documentoConferido_;  // the document last looked for among the other records while editing
    // Last member: it stops seeing keys before the controls go.
    std::unique_ptr<sys::KeyPreview> teclas_;
};
