#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QScrollArea;

namespace dataset { class DataSource; }
namespace dbctrls { class DBNavigator; }
namespace sys { class KeyPreview; }

// Where the entry screen puts the row of each column, and how tall it is: rows from
// top 55 down, 30 apart, a memo row taking 160; the height follows the last row.
struct LinhaCadastro {
    QString campo;
    bool memorando = false;
    int topo = 0;
};
struct LayoutCadastro {
    QString PrimeiroCampo;  // the first column, whatever its type
    std::vector<LinhaCadastro> linhas;
    int alturaBase = 0;
    int alturaExtra = 0;  // what a memo row adds
};
// `colunas`: each column's name and whether it is a memo, in column order.
LayoutCadastro CalcularLayoutCadastro(const std::vector<std::pair<QString, bool>>& colunas);

// The entry screen "Cadastro": one caption and one bound editor per column of the
// table open in the browser, over the browser's data source. It keeps no record state
// of its own: whether a record is edited or inserted is the data set's state.
class TFormCad : public QDialog {
    Q_OBJECT

public:
    TFormCad(QWidget* dono, dataset::DataSource* fonte);
    ~TFormCad() override;

    QLabel* StatusBar1;
    dbctrls::DBNavigator* Nave;
    QObject* ActionList1;
    QAction* Foco;

    QString PrimeiroCampo;
    int AlturaBase = 0;
    int AlturaExtra = 0;

    // One row: the caption at `esquerda`, the editor bound to `campo` 100 pixels to its
    // right; caption and editors are named after `nome`.
    void CriarLabel(int esquerda, int topo, const QString& campo, dataset::DataSource* fonte, const QString& nome);
    void CriarDBMemo(int esquerda, int topo, const QString& campo, dataset::DataSource* fonte, const QString& nome);

    void FormShow();
    // Keys seen before the focused editor; true when the key is used up.
    bool FormKeyDown(const QKeyEvent& tecla);
    bool FormCloseQuery();
    void FormClose();
    void FocoExecute();

    // Closing asks FormCloseQuery first, whatever closes the screen.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* Legenda(int esquerda, int topo, const QString& nome);
    void Posicionar(QWidget* controle, int esquerda, int topo);
    bool Editando() const;
    bool MemoComFoco() const;
    void FocarEditor(int deslocamento);
    void Focar(QWidget* editor);
    bool FormKeyPress(QObject* objeto, const QKeyEvent& tecla);
    void Encaixar();

    dataset::DataSource* fonte_;
    QScrollArea* Rolagem;
    QWidget* Linhas;  // the rows, below the navigator
    std::vector<QWidget*> editores_;  // in creation order, the tab order
    QMargins molduraEncaixada_;       // the frame the window was last fitted with
    bool mostrada_ = false;
    // Last member: it stops seeing keys before the controls go.
    std::unique_ptr<sys::KeyPreview> teclas_;
};

// The entry screen while it is open, so that the browser can reach its Foco action
// when a record is inserted.
extern TFormCad* FormCad;
