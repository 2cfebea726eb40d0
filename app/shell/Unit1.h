#pragma once

#include "shell/Skin.h"
#include "sys/Dialogs.h"
#include "sys/Processes.h"

#include <QDate>
#include <QMainWindow>
#include <cstdint>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class QToolButton;

// The program's title: the main window's caption and the application's display name.
inline constexpr char TituloPrograma[] = "TABLARO - BANCO DO DADOS VOK";
// The help document beside the program: one web page, opened by the desktop's browser.
inline constexpr char ArquivoAjuda[] = "Ajuda TABLARO.html";

// The program's own icon, in every size it is drawn at.
QIcon IconePrograma();

// The main window: menu, tool bar, status bar with the clock. It owns no data;
// every command opens another window modally or starts another program.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // `pastaPrograma`: the program's folder (the executable's, normally).
    explicit TForm1(const QString& pastaPrograma);

    QToolBar* ToolBar1;
    QTimer* Timer1;
    QLabel* Painel[3];  // the status bar's panels: clock, long date, contact line
    QLabel* PainelBackup;  // "Último backup: há N dias"; a double click opens the backup window
    TSkin Skin;

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    void Formulario1Click();
    void CriarTabelas1Click();
    void BackupeRestore1Click();
    void Lixeira1Click();
    void Configuraes1Click();
    void Calculadora1Click();
    void SobreoSistema1Click();
    void ArquivodeAjuda1Click();
    void Sair1Click();
    // The reminder from the backup folder as it is now.
    void AtualizarLembreteBackup();

protected:
    void showEvent(QShowEvent* event) override;
    // Leaving the program asks first when the open table holds work not stored.
    void closeEvent(QCloseEvent* event) override;

private:
    void CriarMenu();
    void CriarBarraDeFerramentas();
    void CriarBarraDeStatus();
    void Reconectar();
    void PrimeiroAcesso();
    QAction* Comando(const QString& nome, const QString& texto, void (TForm1::*handler)());
    void Botao(const QString& nome, const QString& texto, const QIcon& icone, void (TForm1::*handler)());

    QString pastaPrograma_;
    QDate diaDoLembrete_;
    bool mostrada_ = false;
};

// Id of a running process whose executable matches `nome` (file name, then whole path,
// letter case ignored), or 0.
std::uint32_t ProcessoAtivo(const QString& nome);
// Starts `arquivo` in its own folder and waits for its end; false when it cannot start.
bool ExecutarEEsperar(const QString& arquivo, const QString& parametros, int estadoJanela);

// When the server's guardian process is not running: starts the server when its
// guardian's executable is there (the server is installed), otherwise offers the installer.
void VerificarServidor(const QString& guardiao, const QString& executavelGuardiao, const QString& instalador,
                       const sys::Command& iniciar);

