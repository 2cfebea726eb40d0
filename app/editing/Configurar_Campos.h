#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QWidget;

namespace sys { class KeyPreview; }

// The field settings "Configurar Campos": for one column of the open table at a time,
// a mask and a column rule, each written into the table's section of Config.dat. It
// only writes: the browser reads the settings when it reopens the table.
class TfrmConfigurar : public QDialog {
    Q_OBJECT

public:
    TfrmConfigurar(QWidget* dono, const QString& tabela);
    ~TfrmConfigurar() override;

    QFrame* Panel1;
    QLabel* LTabela;  // the table's name as the browser's table list shows it
    QListWidget* Lista;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Formatar Campos"
    QLineEdit* edTipo;
    QComboBox* ComboMask;
    QLineEdit* edExemplo;
    QToolButton* SpeedButton1;  // "&Gravar Configuração para Este Campo"
    QWidget* Formulas;          // "Criar Formulas"
    QComboBox* ComboFormulas;
    QToolButton* SpeedButton2;  // "&Gravar Fórmula"

    void FormCreate();
    void FormShow();
    bool FormKeyDown(const QKeyEvent& tecla);  // true when the key is used up
    void ListaClick();
    void edTipoChange();
    void ComboMaskChange();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CriarPainelTabela();
    QWidget* CriarPaginaMascara();
    QWidget* CriarPaginaFormulas();
    QString CampoEscolhido() const;  // stops the command when no column is selected
    void Gravado();

    bool mostrada_ = false;
    // Last member: it stops seeing keys before the controls go.
    std::unique_ptr<sys::KeyPreview> teclas_;
};
