/*
 * Builds a temporary database and program folder, opens the program's windows on them in a fixed
 * order and hands each view to a callback. Percorrer first sets the shared state (Estado, the
 * formats, Navegador), then creates the main window and DADOS, on which the Ver functions rely.
 * Those bring a window to the state to be seen and call `ver` while it is open, so the callback
 * must take what it needs during the call. A window, menu or list item that fails to appear ends
 * the tour with sys::Exception. TelaVirtual stands apart and runs before the application object
 * exists.
 */
#include "ajuda/Vitrine.h"

#include "base/ConfigColunas.h"
#include "base/Configuracao.h"
#include "base/Estado.h"
#include "base/Filtro.h"
#include "browser/Formulario.h"
#include "data/Backup_Restore.h"
#include "data/Configurar_Conexao.h"
#include "data/DataModule.h"
#include "data/Login.h"
#include "dbctrls/DBGrid.h"
#include "designer/Alterar_Tabela.h"
#include "designer/Criar_Tabelas.h"
#include "designer/Proteger_Senha.h"
#include "editing/Configurar_Campos.h"
#include "ini/IniFile.h"
#include "shell/About.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Processes.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

namespace vitrine {

namespace {

const QString Tabela = QStringLiteral("CLIENTES");

// A small table of customers with one column for each kind of value and rule.
void CriarFixture(const testsupport::TestDatabase& db)
{
    db.exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40) NOT NULL, "
                           "CPF VARCHAR(14), CEP VARCHAR(10), CIDADE VARCHAR(30), CADASTRO DATE, "
                           "LIMITE DECIMAL(18,2), OBS BLOB SUB_TYPE TEXT)"));
    // The INSERT names no columns, so the values must keep the order of the CREATE TABLE. Rows 1,
    // 2 and 4 are in MARINGÁ, the city VerFormulario filters by; the other two give the filter
    // something to leave out.
    const char* const linhas[] = {
        "1, 'ANA SOUZA', '529.982.247-25', '87.013-000', 'MARINGÁ', '2024-03-05', 1500.00, 'CLIENTE DESDE 2010'",
        "2, 'BRUNO LIMA', '111.444.777-35', '87.020-025', 'MARINGÁ', '2024-04-12', 820.50, NULL",
        "3, 'CARLA DIAS', '390.533.447-05', '01.310-100', 'SÃO PAULO', '2024-06-30', 2300.00, NULL",
        "4, 'DANIEL ROCHA', '153.509.460-56', '87.050-140', 'MARINGÁ', '2025-01-15', 640.00, 'PAGA NO DIA 10'",
        "5, 'EDUARDA PIRES', '714.602.380-01', '80.010-000', 'CURITIBA', '2025-02-02', 1200.00, NULL",
    };
    for (const char* linha : linhas)
        db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (%1)").arg(QString::fromUtf8(linha)));
}

// Config.dat of the fixture's program folder: the connection and the column settings.
void Configurar(const EstadoAplicacao& estado)
{
    ini::IniFile config(estado.ArquivoConfig());
    config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveIP, estado.ServidorIP);
    config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveTabela, estado.CaminhoBanco);
    config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveUsuario, estado.UsuarioBanco);
    config.WriteString(Configuracao::SecaoBase, Configuracao::ChaveSenha, estado.SenhaBanco);
    // VerFormulario later picks this same mask for CPF in the field settings, and the tour throws
    // if the list there does not offer it.
    GravarMascara(config, Tabela, QStringLiteral("CPF"), QStringLiteral("000.000.000-00"));
    GravarRegra(config, Tabela, QStringLiteral("CPF"), Regra::ValidarDocumento);
    GravarMascara(config, Tabela, QStringLiteral("CEP"), QStringLiteral("00.000-000"));
    GravarMascara(config, Tabela, QStringLiteral("LIMITE"), QStringLiteral("R$ ###,##0.00"));
    GravarRegra(config, Tabela, QStringLiteral("LIMITE"), Regra::Calcular);
    GravarRegra(config, Tabela, QStringLiteral("CODIGO"), Regra::AutoNumeravel);
    GravarRegra(config, Tabela, QStringLiteral("CADASTRO"), Regra::DataDoDia);
}

// Shows a window as the program does (its own showing handlers run) and lets it settle.
void Mostrar(QWidget& janela)
{
    janela.show();
    // Waiting here also runs the event loop, without which the window would not be drawn before
    // `ver` looks at it.
    if (!QTest::qWaitForWindowExposed(&janela))
        throw sys::Exception(QStringLiteral("The window %1 was not shown").arg(janela.objectName()));
    QTest::qWait(50);  // queued work of the first showing (a reconnection, a list being filled)
}

// A modal window the program opens with `abrir`: `ver` sees it, then it is closed.
// `preparar`, when given, sets the window up as the picture shows it.
void VerModal(const std::function<void()>& abrir, const QString& id, const QString& titulo,
              const std::function<void(const Cena&)>& ver, const std::function<void(QWidget&)>& preparar = {})
{
    // Tells a window that opened from a call to `abrir` that returned without opening one. The
    // handler sets it by reference while `abrir` is still running.
    bool visto = false;
    // The handler is set before `abrir` is called, because a modal window keeps that call from
    // returning until it is closed. The close at the end of the handler is what lets `abrir` come
    // back.
    testsupport::whenModal([&](QWidget* janela) {
        if (preparar)
            preparar(*janela);
        // Lets the changes made by `preparar` be painted before the window is seen.
        QTest::qWait(50);
        ver({id, titulo, *janela});
        visto = true;
        janela->close();
    });
    abrir();
    if (!visto)
        throw sys::Exception(QStringLiteral("The window for %1 did not open").arg(id));
}

void Escolher(QComboBox& lista, const QString& item)
{
    const int indice = lista.findText(item);
    // findText gives -1 for a missing item, and setCurrentIndex(-1) would quietly clear the
    // choice, leaving a view with an empty list instead of an error.
    if (indice < 0)
        throw sys::Exception(QStringLiteral("No item %1 in %2").arg(item, lista.objectName()));
    lista.setCurrentIndex(indice);
}

void VerDesigner(TForm1& principal, const std::function<void(const Cena&)>& ver)
{
    // One window gives three views by changing its page. It lives on the stack, so it is destroyed
    // on return, before the next window is opened, and its parent drops it from its children.
    TfrmTabelas designer(&principal);
    Mostrar(designer);
    ver({QStringLiteral("criar_tabela"), QStringLiteral("Criar Tabela"), designer});
    designer.PageControl1->setCurrentWidget(designer.TabSheet2);
    // Selecting the row from code is not a click, so the click handler is called by hand for the
    // page to follow the selection.
    designer.TabSheet2->ListaTabelas->setCurrentRow(0);
    designer.TabSheet2->ListaTabelasClick();
    QTest::qWait(20);
    ver({QStringLiteral("alterar_tabela"), QStringLiteral("Alterar Tabela"), designer});
    designer.PageControl1->setCurrentWidget(designer.TabSheet3);
    QTest::qWait(20);
    ver({QStringLiteral("proteger_senha"), QStringLiteral("Proteger com Senha"), designer});
}

// The browser on the customers, filtered by city and ordered by name, then the windows
// and the menu it opens.
void VerFormulario(TForm1& principal, const std::function<void(const Cena&)>& ver)
{
    TfrmForm formulario(&principal);
    Mostrar(formulario);
    // The steps keep a user's order: table, filter, then ordering. The handlers are called
    // explicitly after the widgets are set, and Escolher throws if CIDADE or NOME is not in its
    // list by the time it is wanted.
    Escolher(*formulario.Tabela, Tabela);
    formulario.TabelaChange();
    Escolher(*formulario.Campo, QStringLiteral("CIDADE"));
    formulario.Comboopcao->setCurrentIndex(Operador::Igual);
    formulario.Filtro1->setText(QString::fromUtf8("MARINGÁ"));
    formulario.btEClick();
    formulario.BtFiltroClick();
    Escolher(*formulario.OrdCampos, QStringLiteral("NOME"));
    formulario.OrdCamposCloseUp();
    formulario.DBGrid1->setFocus();
    QTest::qWait(20);
    ver({QStringLiteral("formulario"), QString::fromUtf8("Formulário"), formulario});

    formulario.SpeedButton3Click();
    // The click returns with the menu still open, unlike the modal windows below, so the menu is
    // waited for and seen here without VerModal.
    if (!QTest::qWaitForWindowExposed(formulario.Popup))
        throw sys::Exception(QStringLiteral("The export menu did not open"));
    ver({QStringLiteral("menu_exportar"), QStringLiteral("Exportar"), *formulario.Popup});
    // Closed by hand so that the menu does not stay open over the modal windows that follow.
    formulario.Popup->hide();

    VerModal([&] { formulario.btCadClick(); }, QStringLiteral("cadastro"), QStringLiteral("Cadastrar / Editar"), ver);
    VerModal([&] { formulario.SpeedButton1Click(); }, QStringLiteral("configurar_campos"),
             QStringLiteral("Configurar Campos"), ver,
             [](QWidget& janela) {
                 // The cast is not checked at run time: SpeedButton1Click must open a
                 // TfrmConfigurar. If it comes to open another class, this line has to change with
                 // it.
                 auto& configurar = static_cast<TfrmConfigurar&>(janela);
                 const QList<QListWidgetItem*> cpf
                     = configurar.Lista->findItems(QStringLiteral("CPF"), Qt::MatchExactly);
                 if (cpf.isEmpty())
                     throw sys::Exception(QStringLiteral("No column CPF in the field settings"));
                 // CPF is made the current column before the mask is chosen, so that the mask is
                 // set with that column selected.
                 configurar.Lista->setCurrentItem(cpf.constFirst());
                 configurar.ListaClick();
                 Escolher(*configurar.ComboMask, QStringLiteral("000.000.000-00"));
                 configurar.ComboMaskChange();
             });
}

// For windows that need no setting up. `Janela` must be a widget that can be constructed from a
// pointer to the main window; it is destroyed as soon as `ver` returns.
template <typename Janela>
void VerJanela(TForm1& principal, const QString& id, const QString& titulo, const std::function<void(const Cena&)>& ver)
{
    Janela janela(&principal);
    Mostrar(janela);
    ver({id, titulo, janela});
}

void VerBackup(TForm1& principal, const std::function<void(const Cena&)>& ver)
{
    TfrmBackup janela(&principal);
    Mostrar(janela);
    ver({QStringLiteral("backup"), QStringLiteral("Backup"), janela});
    // Restore is the second page of the same window, reached by its index; reordering the pages
    // would put the wrong name on the picture.
    janela.PageControl1->setCurrentIndex(1);
    QTest::qWait(20);
    ver({QStringLiteral("restore"), QStringLiteral("Restore"), janela});
}

void VerLogin(const std::function<void(const Cena&)>& ver)
{
    // DADOS is dereferenced here, so CriarDADOS must have run before.
    TfrmLogin login(*DADOS, {{QStringLiteral("MARIA"), QString()}});
    Mostrar(login);
    ver({QStringLiteral("login"), QStringLiteral("Login"), login});
}

}  // namespace

void Percorrer(const std::function<void(const Cena&)>& ver, const QString& skin)
{
    // Declared first so that it is destroyed last, after the windows and DADOS that work on this
    // database.
    std::optional<testsupport::TestDatabase> db;
    db.emplace();  // throws the server's reason when there is none
    CriarFixture(*db);
    QTemporaryDir pasta;
    QDir(pasta.path()).mkpath(QStringLiteral("BD"));
    // Whatever its own name, the skin becomes Opus.qss in the temporary program folder. It is
    // copied before the main window is constructed with that folder's path.
    if (!skin.isEmpty() && !QFile::copy(skin, pasta.filePath(QStringLiteral("Opus.qss"))))
        throw sys::Exception(QStringLiteral("Cannot copy the skin ") + skin);
    const testsupport::ServerLogin servidor = testsupport::serverLogin();
    // Estado, the formats and Navegador are global and outlive this call. Setting them anew lets a
    // second tour in the same process start from the same values as the first.
    Estado()
        = EstadoAplicacao{pasta.path() + QLatin1Char('/'), servidor.host, db->path(), servidor.user, servidor.password};
    // Reads the server, path and login from Estado, so it must follow the assignment above.
    Configurar(Estado());
    // Fixed formats keep the views independent of the machine's locale: by this pattern 2024-03-05
    // reads 05/03/2024.
    sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
    Navegador() = EstadoNavegador{};

    sys::ScriptedResponder mensagens;  // every message box the tour meets is recorded here
    sys::OpenRequests documentos;      // and nothing is opened on the desktop
    // Destruction runs in reverse order: the main window goes first, then this guard destroys
    // DADOS, then the folder and the database go. The same happens when a step of the tour throws.
    const auto fim = qScopeGuard([] { DestruirDADOS(); });
    TForm1 principal(pasta.path());
    CriarDADOS();
    // The show() inside Mostrar leaves the maximized state as it is, so the main window is seen
    // filling the available screen.
    principal.showMaximized();
    Mostrar(principal);
    ver({QStringLiteral("principal"), QStringLiteral("Janela principal"), principal});
    VerDesigner(principal, ver);
    VerFormulario(principal, ver);
    VerJanela<TfrmConexao>(principal, QStringLiteral("conexao"), QString::fromUtf8("Configurar Conexão"), ver);
    VerLogin(ver);
    VerBackup(principal, ver);
    VerJanela<TfrmAbout>(principal, QStringLiteral("sobre"), QString::fromUtf8("Informações de Sistema"), ver);
    // Checked at the end, when `ver` has already been given all the views; a caller must therefore
    // not use what it collected until Percorrer has returned normally.
    if (!mensagens.texts().isEmpty())
        throw sys::Exception(QStringLiteral("A window showed a message on the way: ") + mensagens.texts().join(" / "));
}

void TelaVirtual(int largura, int altura)
{
    // Static because Qt reads the file when the application object is constructed, after this
    // function has returned; a local object would have deleted it by then.
    static QTemporaryFile arquivo(QDir::tempPath() + QStringLiteral("/tablaro-tela-XXXXXX.json"));
    if (!arquivo.open())
        throw sys::Exception(QStringLiteral("No file for the virtual screen: ") + arquivo.errorString());
    arquivo.write(QStringLiteral(R"({"windowFrameMargins": true, "screens": [{"name": "tela", "x": 0, "y": 0,
        "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(largura)
                      .arg(altura)
                      .toUtf8());
    // The file stays open, so without the flush the text could still be in its buffer and Qt would
    // read an empty or partial file.
    arquivo.flush();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + arquivo.fileName()).toLocal8Bit());
}

}  // namespace vitrine
