#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace sys { class KeyPreview; }

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class TAlterarTabela;
class TPaginaProtecao;

// The table designer. Its page "Criar Tabela" composes a table definition line by
// line and sends it; on first use the same command creates the database itself.
class TfrmTabelas : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTabelas(QWidget* dono);
    ~TfrmTabelas() override;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Criar Tabela"
    QLineEdit* EdTabela;
    QLineEdit* edCampo;
    QComboBox* ComboTipo;
    QLineEdit* edTamanho;
    QLineEdit* EdPrecisao;
    QCheckBox* Unico;
    QCheckBox* Obrigatorio;
    QListWidget* Lista;  // the statement's lines
    QComboBox* ComboChave;
    QToolButton* SpeedButton1;  // "&Inserir"
    QToolButton* SpeedButton4;  // "Inserir Chave"
    QToolButton* SpeedButton3;  // "&Criar Tabela"
    TAlterarTabela* TabSheet2;  // "Alterar Tabela"
    TPaginaProtecao* TabSheet3;  // "Proteger com Senha"

    // Yes/No question with No as the default; No ends the calling command silently.
    void Mensagem(const QString& titulo, const QString& pergunta);

    void FormCreate();
    void FormShow();
    void TabSheet1Show();
    void EdTabelaExit();
    void edCampoExit();
    void ComboTipoExit();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton3Click();

    // Key handlers: true when the key was used up.
    bool FormKeyDown(const QKeyEvent& tecla);
    bool EdTabelaKeyDown(const QKeyEvent& tecla);
    bool edCampoKeyDown(const QKeyEvent& tecla);
    bool ComboTipoKeyDown(const QKeyEvent& tecla);
    bool edTamanhoKeyDown(const QKeyEvent& tecla);
    bool EdPrecisaoKeyDown(const QKeyEvent& tecla);
    bool ListaKeyDown(const QKeyEvent& tecla);
    bool edTamanhoKeyPress(const QKeyEvent& tecla);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CriarPaginaCriarTabela();
    void DefinirOrdemDeTabulacao();
    bool TeclaDoControle(QObject* controle, const QKeyEvent& tecla);
    void ControleSaiu(QObject* controle);

    QStringList Linhas() const;
    void MostrarLinhas(const QStringList& linhas);
    void AcrescentarChaveNaLista(const QString& nome);
    void LimparCampo();
    void LimparPagina();
    [[noreturn]] void Recusar(const QString& mensagem);

    void AbrirConexao();
    void CriarPrimeiroBanco();

    std::unique_ptr<sys::KeyPreview> teclas_;
};

// The designer while it is open; null otherwise. A data module created meanwhile
// (the designer re-creates it after each table) asks for no login.
extern TfrmTabelas* frmTabelas;
