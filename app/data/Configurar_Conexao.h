#pragma once

#include "fb/Database.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QToolButton;
namespace sys {
class KeyPreview;
}

// Points the program at a database: a server host and the database's path on that
// server. The pair is tested on a connection of the dialog's own, then saved into
// Config.dat and the application state, and the shared connection reconnects.
class TfrmConexao : public QDialog {
    Q_OBJECT

public:
    explicit TfrmConexao(QWidget* dono);
    ~TfrmConexao() override;

    QLineEdit* Edit1;  // server host
    QLineEdit* Edit2;  // database path on the server
    QCheckBox* CheckRede;
    QToolButton* SpeedButton1;  // ">>": the file picker
    QToolButton* SpeedButton2;  // "&Testar Conexão"
    QToolButton* SpeedButton3;  // "&Gravar Conexão"
    fb::Database IB;            // the test's own connection, open while the dialog lives

    void FormCreate();
    bool FormKeyDown(const QKeyEvent& tecla);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    // Where the file picker starts: the typed path's folder when it exists, else BD/.
    QString PastaInicial() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString ParDigitado() const;  // host + ":" + path, exactly as typed

    QString parTestado_;  // the pair IB connected with
    std::unique_ptr<sys::KeyPreview> teclas_;
};
