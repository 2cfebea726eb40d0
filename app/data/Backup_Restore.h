#pragma once

#include "base/ConferenciaBackup.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace fb { class Service; }
namespace sys { class KeyPreview; }

class QCloseEvent;
class QComboBox;
class QKeyEvent;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QToolButton;

// The proposed backup name: day, month and year without leading zeros ("5-3-2010").
QString NomeBackupPadrao(const QDate& dia);
// Why a typed backup name cannot be used (empty when it can). The server writes the
// path as its own user, so a name never leaves the backup folder.
QString RecusaNomeBackup(const QString& nome);
QString PastaBackup(const QString& caminhoApp);
QString ArquivoBackup(const QString& caminhoApp, const QString& nome);
// Beside the configured database, on the server: where a restore is proven first.
QString BancoTemporario(const QString& caminhoBanco);
// Beside a backup file: where it is written until it is checked.
QString ArquivoTemporario(const QString& arquivo);
// The backup of the live database made before a restore replaces it:
// "antes-da-restauracao-5-3-2010-14-07-09".
QString NomeBackupSeguranca(const QDateTime& momento);
// The backup made before a table or a column is dropped:
// "antes-de-excluir-CLIENTES-5-3-2010-14-07-09".
QString NomeBackupAntesDeExcluir(const QString& tabela, const QDateTime& momento);
// A backup file of Backup/ under `nome`, or under "nome-2", "nome-3"... when taken.
QString ArquivoBackupNovo(const QString& caminhoApp, const QString& nome);
// Backs the configured database up into `arquivo` through the same job as "Executar
// Backup" (its proof beside it where the program reaches the file), the job's window
// over `dono`; the connection is closed meanwhile and opened again after. Throws
// sys::Exception with the reason when no backup was made (TarefaInterrompida when the
// program is to end).
void FazerBackup(QWidget* dono, const QString& arquivo);
// What a restore that did not end left (a copy beside the database, the record of its
// steps in Backup/), said for the user: which file holds what. Empty when nothing is left.
QString ExplicarRestauracaoInterrompida(const QString& caminhoApp, const QString& caminhoBanco);
// At start: tells the user of such a leftover, if there is one.
void AvisarRestauracaoInterrompida();

// The steps of a backup and of a restore, in their order.
enum class EtapaBackup {
    Backup,              // the server's backup job runs
    TrocaDoBackup,       // the checked backup takes the old one's place
    Seguranca,           // before a restore: the backup of the live database runs
    CopiaTemporaria,     // the server's restore into the temporary database runs
    ConferenciaDaCopia,  // the temporary copy is counted against the proof
    Substituicao,        // the copy takes the live database's place
    ConferenciaDoBanco,  // the live database is counted again
};
// For tests: called as each step begins, so that a fault is injected there; a server
// job's step once the server runs it, with its service (else null).
using ObservadorEtapas = std::function<void(EtapaBackup etapa, fb::Service* servico)>;
void AoEntrarNaEtapa(ObservadorEtapas acao);
// True when the server at `servidor` writes on this machine's disk.
bool ServidorNestaMaquina(const QString& servidor);
// Makes a missing Backup/ with the rights the set-up gives BD/ and Backup/ alike (the
// group the server shares), so the server can write there; without BD/, a plain folder.
void CriarPastaBackup(const QString& caminhoApp);

// A place to look for backups: the program's backup folder, the home folder, the root
// and each mounted volume (Linux has no drives).
struct LocalBackup {
    QString texto;
    QString pasta;
};
// `volumes`: each mounted volume's name and root.
QList<LocalBackup> LocaisDeBackup(const QString& caminhoApp, const QString& pastaPessoal,
                                  const QList<LocalBackup>& volumes);

// Backs the configured database up into Backup/, restores it from a chosen backup and
// deletes backup files, through the server's service manager.
class TfrmBackup : public QDialog {
    Q_OBJECT

public:
    explicit TfrmBackup(QWidget* dono);
    ~TfrmBackup() override;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;  // "Backup"
    QWidget* TabSheet2;  // "Restore"
    QLineEdit* edBackup;
    QToolButton* SpeedButton2;  // "&Executar Backup"
    QComboBox* DriveComboBox1;  // the places
    QListWidget* DirectoryListBox1;
    QListWidget* Lista;  // the ".fbk" files of the folder
    QToolButton* SpeedButton1;  // "&Restaurar Backup"
    QProgressBar* ProgressBar1;
    QPlainTextEdit* MemoServidor;  // what the server reported of the last job

    void FormShow();
    bool FormKeyDown(const QKeyEvent& tecla);
    bool edBackupKeyDown(const QKeyEvent& tecla);
    void SpeedButton2Click();
    void TabSheet2Show();
    bool ListaKeyDown(const QKeyEvent& tecla);
    void SpeedButton1Click();
    void IBBackupAttach();
    void IBRestoreAttach();
    void DriveComboBox1Change();
    void DirectoryListBox1Change();

    // The backup into `arquivo`, its failure thrown; see FazerBackup.
    void BackupObrigatorio(const QString& arquivo);

    bool EmTarefa() const { return emTarefa_; }
    const QString& PastaAtual() const { return pasta_; }

    void reject() override;  // Esc of the dialog itself: nothing while a job runs

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CriarPaginaBackup();
    void CriarPaginaRestore();
    bool TeclaDoControle(QObject* controle, const QKeyEvent& tecla);

    void MostrarPasta(const QString& pasta);
    void MostrarArquivos();
    QString ArquivoSelecionado() const;

    void DuranteTarefa(const std::function<void()>& tarefa);
    QStringList Tarefa(EtapaBackup etapa, const QString& rotulo, const std::function<void(fb::Service&)>& iniciar);
    void ParadaDaBarra();
    void Backup(const QString& arquivo);
    std::optional<ConferenciaBackup> GravarBackup(const QString& arquivo, EtapaBackup etapa);
    ConferenciaBackup GravarBackupNestaMaquina(const QString& arquivo, EtapaBackup etapa);
    void Restaurar(const QString& arquivo);
    bool ConfirmarRestauracao(const QString& arquivo, const std::optional<ConferenciaBackup>& conferencia);
    QString GuardarBancoAtual(const QString& banco);
    QMap<QString, qint64> RestaurarCopia(const QString& arquivo, const QString& copia,
                                         const std::optional<ConferenciaBackup>& conferencia);
    bool PorRenomeacao(const QString& banco) const;
    void Substituir(const QString& arquivo, const QString& copia, const QString& banco);
    QStringList RestaurarEm(EtapaBackup etapa, const QString& arquivo, const QString& banco);
    void Receber(const QStringList& linhas);
    [[noreturn]] void Recusar(const QString& mensagem);

    std::unique_ptr<sys::KeyPreview> teclas_;
    QString pasta_;
    bool emTarefa_ = false;
};
