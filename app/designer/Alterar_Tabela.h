#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

namespace sys { class KeyPreview; }

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QStackedLayout;
class QStackedWidget;
class QToolButton;
class TfrmTabelas;

// The designer's page "Alterar Tabela": lists the tables and the columns of the one
// clicked, drops a table or a column, adds a column and moves one up or down. Each
// change is one statement, committed at once or undone.
class TAlterarTabela : public QWidget {
    Q_OBJECT

public:
    explicit TAlterarTabela(TfrmTabelas& janela);
    ~TAlterarTabela() override;

    QGroupBox* GroupBox1;  // "Tabelas Gravadas"
    QListWidget* ListaTabelas;
    QToolButton* BitBtn1;  // "Excluir Tabela"
    QGroupBox* GroupBox2;  // "Campos da Tabela"
    QListWidget* ListaCampos;
    QFrame* PainelOpcao;   // over ListaCampos while a column is being added
    QStackedWidget* TELA;  // pages "ALT" (never shown) and "AD"
    QWidget* ALT;
    QWidget* AD;
    QLineEdit* adCampo;
    QComboBox* adTipo;
    QLineEdit* adTamanho;
    QLineEdit* adPrecisao;
    QCheckBox* adNull;
    QCheckBox* adUnique;
    QToolButton* SpeedButton7;  // "Incluir"
    QToolButton* SpeedButton8;  // "&Voltar"
    QFrame* PainelOrdem;
    QToolButton* Acima;
    QToolButton* Abaixo;
    QToolButton* SpeedButton2;  // "Excluir Campo"
    QToolButton* SpeedButton6;  // "Incluir Campo"

    void TabSheet2Show();
    void ListaTabelasClick();
    void BitBtn1Click();
    void SpeedButton2Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void AcimaClick();
    void AbaixoClick();
    void adCampoExit();
    void adTipoExit();

    // Key handlers: true when the key was used up.
    bool adCampoKeyDown(const QKeyEvent& tecla);
    bool adTipoKeyDown(const QKeyEvent& tecla);
    bool adTamanhoKeyDown(const QKeyEvent& tecla);
    bool adPrecisaoKeyDown(const QKeyEvent& tecla);
    bool adTamanhoKeyPress(const QKeyEvent& tecla);

private:
    void CriarTabelas();
    void CriarCampos();
    void CriarFormulario();
    QWidget* CriarPainelOrdem();
    void DefinirOrdemDeTabulacao();
    bool TeclaDoControle(QObject* controle, const QKeyEvent& tecla);
    void ControleSaiu(QObject* controle);

    QString Tabela() const;  // the selected table, without blanks; empty when none is
    QString Campo() const;   // the selected column; empty when none is
    void ListarTabelas();
    void MostrarFormulario(bool mostrar);
    void LimparFormulario();
    void ConferirFormulario() const;
    void Mover(int deslocamento);
    void EscolherCampo(const QString& nome);

    TfrmTabelas& janela_;
    QStackedLayout* campos_;  // ListaCampos, or PainelOpcao over it
    // Last member: it stops seeing keys before the controls go.
    std::unique_ptr<sys::KeyPreview> teclas_;
};
