#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class TfrmTabelas;
namespace sys {
class KeyPreview;
}

// The designer's page "Proteger com Senha": stores a login in USERSYS (made on the
// first use through the designer's own create command), asked at start when protected.
class TPaginaProtecao : public QWidget {
    Q_OBJECT

public:
    explicit TPaginaProtecao(TfrmTabelas& janela);
    ~TPaginaProtecao() override;

    QGroupBox* GroupBox1;  // "Pedir Senha na Inicialização do Sistema"
    QCheckBox* CheckBox1;  // "Proteger"
    QLineEdit* edLogin;
    QLineEdit* edSenha;
    QToolButton* SpeedButton5;  // "&Gravar"

    void SpeedButton5Click();
    bool edLoginKeyDown(const QKeyEvent& tecla);
    bool edSenhaKeyDown(const QKeyEvent& tecla);
    void CheckBox1Click();

private:
    void CriarUSERSYS();
    void GravarLogin();

    TfrmTabelas& janela_;
    std::unique_ptr<sys::KeyPreview> teclas_;
};
