#pragma once

#include "data/UsuariosSistema.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;
class TDADOS;
namespace sys {
class KeyPreview;
}

// The login asked before a database whose USERSYS holds protected rows is used. Closing
// it in any way decides: without a stored pair the database stays closed (at start, the
// program ends before the main window is used).
class TfrmLogin : public QDialog {
    Q_OBJECT

public:
    // `protegidos`: the rows of IBS; the first is the current row until a search moves it.
    TfrmLogin(TDADOS& dados, std::vector<UsuariosSistema::Usuario> protegidos);
    ~TfrmLogin() override;

    QLabel* Image1;
    QLineEdit* Login;
    QLineEdit* Senha;           // shows "@" for each character
    QToolButton* SpeedButton1;  // the confirm button

    // True once the dialog has closed with a stored pair.
    bool Liberado() const { return liberado_; }

    void FormShow();
    bool LoginKeyDown(const QKeyEvent& tecla);
    void LoginExit();
    bool SenhaKeyDown(const QKeyEvent& tecla);
    void SenhaExit();
    void SpeedButton1Click();
    void FormCloseQuery();

    // Every way of closing (confirm, Esc, close box) passes here.
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool Localizar(const QString& login);  // makes the found row current
    bool SenhaConfere();                   // the current row against the typed password, each pair checked once
    void CifrarSeAntiga();
    void Devolver(QLineEdit* campo);

    TDADOS& dados_;
    std::vector<UsuariosSistema::Usuario> protegidos_;
    std::size_t atual_ = 0;
    QHash<QPair<QString, QString>, bool> conferidas_;
    bool liberado_ = false;
    bool fechando_ = false;
    bool devolvendo_ = false;  // the focus goes back to a field whose check failed
    std::unique_ptr<sys::KeyPreview> teclas_;
};
