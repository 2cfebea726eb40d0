/*
 * Runs the table browser window: choosing a table loads its records into DADOS->TABELA, and the
 * grid, filter, ordering, column rules, exports and deletions all work on that data set.
 * TabelaChange is the centre: it settles unsaved work, clears what belonged to the former table,
 * loads the new one and applies its column settings. What the parts must agree on, such as the
 * open table, the filter and the columns with rules, is kept in the single state returned by
 * Navegador(). Opening a table must come before the filter, the ordering and the exports, which
 * work on its fields.
 */
#include "browser/Formulario.h"

#include "base/Catalogo.h"
#include "base/ConfigColunas.h"
#include "base/Estado.h"
#include "base/Exclusao.h"
#include "base/ExclusaoForcada.h"
#include "base/Filtro.h"
#include "base/Lixeira.h"
#include "base/Vocabulario.h"
#include "browser/LarguraColunas.h"
#include "common/Descarte.h"
#include "common/Formulas.h"
#include "common/Janela.h"
#include "common/Planilha.h"
#include "common/ProgressoExportacao.h"
#include "common/ProgressoLeitura.h"
#include "data/DataModule.h"
#include "dataset/Field.h"
#include "dataset/SqlText.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBNavigator.h"
#include "dbctrls/DataSetModel.h"
#include "dbctrls/DecimalKeypad.h"
#include "editing/Configurar_Campos.h"
#include "editing/Tela_Cadastro.h"
#include "ini/IniFile.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"
#include "sys/Processes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

// The state is created at the first call and shared by everyone who calls this; the reference lets
// callers change it in place.
EstadoNavegador& Navegador()
{
    static EstadoNavegador estado;
    return estado;
}

namespace {

// The word TipoCampo gives for memo and blob columns; it decides the editor in the entry form and
// bars a column from ordering.
const QString TipoMemorando = QStringLiteral("MEMORANDO");
constexpr int EsquerdaLegenda = 10;

} // namespace


// Closing TABELA keeps records loaded earlier from showing in a window that has no table chosen
// yet.
void TfrmForm::FormCreate()
{
    if (!DADOS->Base.connected())
        DADOS->Conectar();
    DADOS->TABELA.Close();
}

void TfrmForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when the window is hidden and shown, and the list of tables must
    // not be filled twice. The flag is set before FormShow runs, so a failure there does not lead
    // to a second attempt.
    if (mostrada_)
        return;
    mostrada_ = true;
    sys::Guard([this] { FormShow(); });
}

void TfrmForm::FormShow()
{
    // A maximised main window covers its screen's work area (also where no window
    // manager gave it that size).
    const QWidget* principal = parentWidget();
    if (principal && principal->isMaximized() && principal->screen()) {
        const QSize area = principal->screen()->availableGeometry().size();
        setFixedSize(area.width() - 10, area.height() - 95);
    }
    // Done after the size is fixed, so the window is centred at its final size.
    Centralizar(*this);
    if (!DADOS->Base.connected())
        DADOS->Conectar();
    Tabela->addItems(Catalogo::TabelasDoUsuario(DADOS->Query));
    // A combo box selects its first item when an empty list is filled; this undoes it, so that no
    // table counts as chosen.
    Tabela->setCurrentIndex(-1);
}

bool TfrmForm::TemTabela() const
{
    return Tabela->currentIndex() >= 0;
}

QString TfrmForm::TabelaAberta() const
{
    return Tabela->currentText().trimmed();
}

// The names come from the Campo list, which TabelaChange fills from the open data set. With no
// table open the list is empty, and DeletarExecute relies on that.
QStringList TfrmForm::ColunasDoCampo() const
{
    QStringList colunas;
    for (int i = 0; i < Campo->count(); ++i)
        colunas << Campo->itemText(i).trimmed();
    return colunas;
}

void TfrmForm::TabelaChange()
{
    // Must come first: if the user keeps the unsaved work the command ends here, with nothing
    // cleared yet.
    ConfirmarDescarte();
    Campo->clear();
    OrdCampos->clear();
    btOrdenarClick();
    DADOS->TABELA.SetIndexFieldNames(QString());
    // Runs before the new table is opened, so rules and conditions of the former one cannot act on
    // its records.
    ReiniciarEstado();
    DADOS->TABELA.SetCommandText(QString());
    Filtro1->clear();
    Filtro2->clear();
    // If opening fails the exception skips the rest, and the column lists stay empty as they were
    // just cleared.
    AbrirTabela();
    QStringList nomes;
    for (const dataset::Field* campo : DADOS->TABELA.Fields())
        nomes << campo->FieldName();
    Campo->addItems(nomes);
    OrdCampos->addItems(nomes);
    OrdCampos->setCurrentIndex(-1);
    if (QFile::exists(Estado().ArquivoConfig()))
        AplicarConfiguracoes();
    DBGrid1->viewport()->update();  // the grid shows the masks and money from now on
    Campo->setCurrentIndex(-1);
    // ReiniciarEstado has set this to false, so it is true just when the settings read above
    // contain a column to be summed.
    if (Navegador().TemCalculo)
        Calcula->trigger();
    DBGrid1->setFocus(Qt::OtherFocusReason);
    // Widths come last, when the masks and money display of the columns have been set.
    AjustaColunas(DBGrid1);
}

void TfrmForm::ReiniciarEstado()
{
    EstadoNavegador& estado = Navegador();
    estado.TemAutoNumero = false;
    // FiltroAtual holds the conditions being put together, FiltroAplicado those the records were
    // read with. Both go, along with the visible list, since they name columns of the former
    // table.
    estado.FiltroAtual.clear();
    estado.FiltroAplicado.clear();
    LFiltro->clear();
    ListaCampos->clear();
    estado.TemDataDoDia = false;
    Painel[1]->clear();
    estado.TemValidacao = false;
    if (estado.TemCalculo) {
        estado.TemCalculo = false;
        Painel[0]->clear();
    }
    // A deletion must only ever reach the open table.
    DADOS->IBU.SetDeleteSql(QString());
}

// A table that fails to open leaves nothing of the one before: no records, no table chosen.
void TfrmForm::AbrirTabela()
{
    // Runs on the way out if one of the steps below throws; dismiss() turns it off once the
    // records are loaded.
    auto falhou = qScopeGuard([this] {
        DADOS->TABELA.Close();
        Tabela->setCurrentIndex(-1);
        indiceAberto_ = -1;
        Navegador().Tabela.clear();
    });
    fb::Query& leitura = DADOS->IBTable;
    leitura.close();
    leitura.setSql(InstrucaoTabela(TabelaAberta()));
    leitura.open();
    DADOS->TABELA.Close();
    DADOS->TABELA.Open();
    falhou.dismiss();
    leitura.close();  // the records are in TABELA now: no cursor is left waiting
    // Remembered so that ConfirmarDescarte can put the combo box back when the user declines to
    // leave this table.
    indiceAberto_ = Tabela->currentIndex();
    Navegador().Tabela = TabelaAberta();
}

// Work of the open table not stored is dropped only when the user agrees; otherwise
// the command ends and the browser stays as it was, the open table still chosen.
void TfrmForm::ConfirmarDescarte()
{
    // The question names the table that is open, taken from the state: by now the combo box may
    // already show the newly chosen one.
    if (!PodeDescartar(DADOS->TABELA, Navegador().Tabela)) {
        Tabela->setCurrentIndex(indiceAberto_);
        sys::Abort();
    }
    // Drops the record being edited. Changes already posted but not sent are dealt with by the
    // caller, as BtFiltroClick does.
    DADOS->TABELA.Cancel();
}

void TfrmForm::reject()
{
    // Stays false if the question itself fails, so an error leaves the window open.
    bool podeFechar = false;
    sys::Guard([&] {
        podeFechar = PodeDescartar(DADOS->TABELA, Navegador().Tabela);
        if (podeFechar)
            DADOS->TABELA.Close();  // what the user gave up goes with the window
    });
    if (podeFechar)
        QDialog::reject();
}

// Masks, money display and rules of the open table's columns.
void TfrmForm::AplicarConfiguracoes()
{
    using TipoRegra = ConfigColuna::TipoRegra;
    // The settings are looked up by table and column name, and they change the fields of the data
    // set just opened.
    const ini::IniFile config(Estado().ArquivoConfig());
    EstadoNavegador& estado = Navegador();
    for (dataset::Field* campo : DADOS->TABELA.Fields()) {
        const QString nome = campo->FieldName();
        const ConfigColuna lida = LerConfigColuna(config, TabelaAberta(), nome, TipoCampo(campo->DataType()));
        // An absent mask leaves the field's own in place, while the money display is set either
        // way.
        if (!lida.Mascara.isEmpty())
            campo->SetEditMask(lida.Mascara);
        campo->SetCurrency(lida.Dinheiro);
        switch (lida.Regra) {
        case TipoRegra::Calcular:
            estado.TemCalculo = true;
            // Columns to be summed add up in a list. The other rules keep one column name apiece,
            // so if two columns have the same rule, the later one in field order takes its place.
            ListaCampos->addItem(nome);
            break;
        case TipoRegra::ValidarDocumento:
            estado.TemValidacao = true;
            estado.CampoValidacao = nome;
            break;
        case TipoRegra::AutoNumeravel:
            estado.TemAutoNumero = true;
            estado.CampoAutoNumero = nome;
            break;
        case TipoRegra::DataDoDia:
            estado.TemDataDoDia = true;
            estado.CampoDataDoDia = nome;
            break;
        case TipoRegra::Nenhuma: break;
        }
    }
}

void TfrmForm::AjustaColunas(dbctrls::DBGrid* grid)
{
    const dbctrls::DataSetModel* modelo = grid->dataModel();
    dataset::ClientDataSet* dados = modelo->dataSet();
    if (!dados)
        return;
    // Measuring goes through the records; without this the grid would follow the data set while it
    // is being read. The guard switches the controls on again even when an exception is thrown.
    dados->DisableControls();
    const auto reativar = qScopeGuard([dados] { dados->EnableControls(); });
    std::vector<const dataset::Field*> campos;
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        campos.push_back(modelo->field(coluna));
    MedidorLargura medidor(grid->font());
    // Counted here because the next line moves the vector away, after which its size can no longer
    // be relied on.
    const int colunas = int(campos.size());
    const TextosDeEdicao textos(std::move(campos));
    // The readers refer to textos, which therefore has to live until the widths are calculated.
    const auto leitor = [&textos] { return TextoDeCelula(textos); };
    const std::vector<int> larguras = LargurasDasColunas(colunas, dados->RecordCount(), leitor, medidor);
    for (int coluna = 0; coluna < int(larguras.size()); ++coluna)
        if (larguras[std::size_t(coluna)] >= 0)
            grid->setColumnWidth(coluna, larguras[std::size_t(coluna)]);
    // Goes to the first record while the controls are still off, so the grid shows the final
    // position when they come back.
    dados->First();
}

// Grid and buttons ----------------------------------------------------------

void TfrmForm::DBGrid1DblClick()
{
    // Goes through the button so that a double click does nothing while the button is disabled.
    btCad->click();
}

void TfrmForm::SpeedButton1Click()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("selecione uma Tabela Primeiro"));
        sys::Abort();
    }
    // The table is read again afterwards, also when the dialog failed, so what was
    // saved takes effect at once.
    try {
        ExecutarModal<TfrmConfigurar>(this, Tabela->currentText());
    } catch (...) {
        // If the dialog threw, the table is read again and the same exception then goes on to the
        // caller.
        TabelaChange();
        throw;
    }
    TabelaChange();
}

void TfrmForm::btCalcClick()
{
    sys::StartCalculator();
}

void TfrmForm::btCadClick()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("Selecione uma Tabela Primeiro"));
        sys::Abort();
    }
    TFormCad cadastro(this, &DS);
    // The entry form is built at run time from the columns. The flag marks the memo ones, which
    // get a taller editor and a different place in the layout.
    std::vector<std::pair<QString, bool>> colunas;
    for (const QString& nome : ColunasDoCampo())
        colunas.emplace_back(nome, TipoCampo(DADOS->TABELA.FieldByName(nome).DataType()) == TipoMemorando);
    const LayoutCadastro layout = CalcularLayoutCadastro(colunas);
    for (const LinhaCadastro& linha : layout.linhas) {
        if (linha.memorando)
            cadastro.CriarDBMemo(EsquerdaLegenda, linha.topo, linha.campo, &DS, linha.campo);
        else
            cadastro.CriarLabel(EsquerdaLegenda, linha.topo, linha.campo, &DS, linha.campo);
    }
    // Handed over before the form is shown, as ExecModal returns when it has been closed.
    cadastro.PrimeiroCampo = layout.PrimeiroCampo;
    cadastro.AlturaBase = layout.alturaBase;
    cadastro.AlturaExtra = layout.alturaExtra;
    Campo->setCurrentIndex(-1);
    sys::ExecModal(cadastro);
}

// Filter --------------------------------------------------------------------

void TfrmForm::ComboopcaoChange()
{
    Navegador().OperadorFiltro = TokenOperador(Comboopcao->currentIndex());
}

void TfrmForm::ComboopcaoExit()
{
    // The second value can be typed just for "entre"; for the other operators the box is
    // read-only.
    Filtro2->setReadOnly(!UsaSegundoValor(Comboopcao->currentIndex()));
    ComboopcaoChange();
}

void TfrmForm::btEClick()
{
    if (!TemTabela() || Filtro1->text().isEmpty())
        return;
    const QString coluna = Campo->currentText();
    const QString palavra = TipoCampo(DADOS->TABELA.FieldByName(coluna).DataType());
    // The condition is made before either list changes. A refused date throws here, so FiltroAtual
    // and the visible list stay in step and the typed texts remain for correction.
    Navegador().FiltroAtual.push_back(
        NovaCondicao(coluna, palavra, Comboopcao->currentIndex(), Filtro1->text(), Filtro2->text()));
    // The line shows the texts as typed, while the condition holds the converted values.
    LFiltro->addItem(LinhaCondicao(coluna, Comboopcao->currentText(), Filtro1->text(), Filtro2->text()));
    // Emptied for the next condition: conditions pile up here and reach the server when
    // BtFiltroClick runs.
    Filtro1->clear();
    Filtro2->clear();
    Filtro1->setFocus(Qt::OtherFocusReason);
}

void TfrmForm::BtFiltroClick()
{
    if (!TemTabela())
        return;
    ConfirmarDescarte();
    const InstrucaoFiltrada instrucao = InstrucaoFiltro(TabelaAberta(), Navegador().FiltroAtual);
    dataset::ClientDataSet& dados = DADOS->TABELA;
    // ConfirmarDescarte has cancelled the record being edited; this drops the posted changes that
    // the user also agreed to lose.
    if (dados.ChangeCount() > 0)
        dados.CancelUpdates();  // the user gave them up
    dados.RefreshWith(instrucao.sql, instrucao.parametros);  // a refused one leaves the filter before it
    // Copied after the refresh has succeeded, because ExcluirPelaPosicao counts positions with
    // this filter and it must be the one behind the records on screen.
    Navegador().FiltroAplicado = Navegador().FiltroAtual;
    // The sums cover the loaded records, which have just changed.
    if (Navegador().TemCalculo)
        Calcula->trigger();
}

void TfrmForm::SpeedButton5Click()
{
    // Opening the same table again takes the filter and the ordering away with it, since
    // TabelaChange clears both.
    if (TemTabela())
        TabelaChange();
}

// Ordering ------------------------------------------------------------------

void TfrmForm::OrdCamposCloseUp()
{
    // The list can be closed without a choice.
    if (OrdCampos->currentIndex() < 0)
        return;
    const QString coluna = OrdCampos->currentText().trimmed();
    if (TipoCampo(DADOS->TABELA.FieldByName(coluna).DataType()) == TipoMemorando) {
        sys::ShowMessage(QString::fromUtf8("Campo do Tipo Memorando Não Pode Ser Usado para Ordenação"));
        OrdCampos->setCurrentIndex(-1);
        return;
    }
    if (Edit1->text().contains(coluna, Qt::CaseInsensitive))
        return;
    // Columns add up in the order they are chosen: NOME and then CODIGO give "NOME;CODIGO", which
    // orders by NOME first.
    Edit1->setText(Edit1->text().isEmpty() ? coluna : Edit1->text() + QLatin1Char(';') + coluna);
    DADOS->TABELA.SetIndexFieldNames(Edit1->text());
    OrdCampos->setCurrentIndex(-1);
}

void TfrmForm::btOrdenarClick()
{
    // Takes the ordering off the data set and its text off the screen together; the text is read
    // again by the forced deletion, so the two have to match.
    DADOS->TABELA.SetIndexFieldNames(QString());
    Edit1->clear();
    OrdCampos->setCurrentIndex(-1);
}

// Save cycle ----------------------------------------------------------------

void TfrmForm::DeletarExecute()
{
    EstadoNavegador& estado = Navegador();
    // The old statement goes first, so that a failure further down leaves none installed rather
    // than one made for another record.
    DADOS->IBU.SetDeleteSql(QString());
    estado.DescricaoRegistro.clear();
    const QStringList colunas = ColunasDoCampo();
    if (colunas.isEmpty())
        return;  // no table open: no record to describe, no statement to install
    Campo->setCurrentIndex(0);
    QStringList valores;
    for (const QString& coluna : colunas)
        valores << DADOS->TABELA.FieldByName(coluna).AsString();
    // Installed after the values were read, and from the same column list, so the description
    // shown to the user covers the columns the statement compares.
    DADOS->IBU.SetDeleteSql(InstrucaoExclusao(TabelaAberta(), colunas));
    estado.DescricaoRegistro = DescricaoDoRegistro(colunas, valores);
}

void TfrmForm::DSStateChange()
{
    const dataset::DataSetState estado = DS.State();
    // The change into insertion is what counts: a further event while the state is still Insert
    // must not fill in the defaults again.
    const bool comecouInsercao =
        estado == dataset::DataSetState::Insert && estadoAnterior_ != dataset::DataSetState::Insert;
    // Saved before the defaults are set, so that an event caused by setting them does not pass for
    // a new insertion.
    estadoAnterior_ = estado;
    // Once editing has ended the remembered document is forgotten, and the next edit looks for
    // duplicates afresh.
    if (!DADOS->TABELA.Editing())
        documentoConferido_.clear();
    if (!comecouInsercao)
        return;
    if (Navegador().TemAutoNumero)
        sys::Guard([this] { PreencherAutoNumero(); });  // a failure is shown; the new record stays editable
    if (Navegador().TemDataDoDia)
        sys::Guard([] { DADOS->TABELA.FieldByName(Navegador().CampoDataDoDia).SetAsDate(QDate::currentDate()); });
    if (FormCad)
        FormCad->Foco->trigger();
}

// The largest stored value plus one (an empty column gives 1), taken again when the record is stored.
void TfrmForm::PreencherAutoNumero()
{
    const QString coluna = Navegador().CampoAutoNumero;
    const dataset::Field* campo = DADOS->TABELA.FindField(coluna);  // an unknown one is the server's to refuse
    const std::int64_t numero = DADOS->AutoNumeracao.Propor(DADOS->Query, TabelaAberta(), coluna,
                                                            campo ? campo->DataType() : dataset::FieldType::Unknown);
    // The number is placed in the record like a typed value, so the user sees it before the record
    // is stored.
    DADOS->TABELA.FieldByName(coluna).SetAsInteger(numero);
}

void TfrmForm::DSUpdateData()
{
    // The sums, the value being stored included; one that cannot be computed is
    // shown and the record is stored all the same.
    sys::Guard([this] { CalculaExecute(); });
}

// Column rules ----------------------------------------------------------------

void TfrmForm::CalculaExecute()
{
    Painel[1]->clear();
    for (int i = 0; i < ListaCampos->count(); ++i) {
        const QString nome = ListaCampos->item(i)->text();
        // Each sum is added to the end of the panel's text, trimmed first so that blanks do not
        // pile up. Sums of 10 for A and 20 for B come out as "A 10   B 20".
        Painel[1]->setText(Painel[1]->text().trimmed() + QStringLiteral("   ") + nome + QLatin1Char(' ')
                           + SomaColuna(nome, DS) + QLatin1Char(' '));
    }
}

void TfrmForm::DSDataChange()
{
    const dataset::ClientDataSet& dados = DADOS->TABELA;
    const bool editando = dados.Editing();
    // The count is left alone during editing and brought up to date by the first change outside
    // it.
    if (!editando)
        Painel[0]->setText(QStringLiteral("Registros: ") + QString::number(dados.RecordCount()));
    if (Navegador().TemValidacao && editando)
        sys::Guard([this] { ConferirDocumento(); });  // warns only: the record can be stored all the same
}

void TfrmForm::ConferirDocumento()
{
    const QString documento = DADOS->TABELA.FieldByName(Navegador().CampoValidacao).AsString();
    // An empty document is allowed and is neither validated nor compared with the other records.
    if (documento.isEmpty())
        return;
    // If the validation leaves by an exception, the search for duplicates is not made.
    ValidaDocumento(documento);
    AvisarDocumentoRepetido(documento);
}

void TfrmForm::AvisarDocumentoRepetido(const QString& documento)
{
    if (documento == documentoConferido_)
        return;  // the records are looked through once per value
    // Set before the search and the message: the dialog handles events while it is open, and a
    // data change with the same value then returns at once.
    documentoConferido_ = documento;
    const dataset::ClientDataSet& dados = DADOS->TABELA;
    const dataset::Field& campo = dados.FieldByName(Navegador().CampoValidacao);
    // RecNo counts from 1 and the records here from 0, so record 5 is passed as 4. The current
    // record holds the document itself and has to be told apart. A negative result means that no
    // other has it.
    const int outro = RegistroComDocumento(campo, documento, dados.RecNo() - 1);
    if (outro < 0)
        return;
    QStringList colunas, valores;
    for (const dataset::Field* coluna : dados.Fields()) {
        colunas << coluna->FieldName();
        // Read by position, without moving the data set, since the current record is still being
        // edited.
        valores << coluna->AsStringAt(outro);
    }
    sys::MessageDlg(QApplication::applicationDisplayName(),
                    QString::fromUtf8("Já existe um registro com este documento: ") + DescricaoDoRegistro(colunas, valores),
                    sys::DialogIcon::Warning, sys::ButtonOk, sys::ButtonOk);
}

// Export and clipboard ------------------------------------------------------

namespace {

// The function returned keeps a reference to the progress window, so the window must outlive the
// export; the callers hold it as a local variable. The result of Avancar goes back to the export.
ProgressoRelatorio Aviso(TProgressoExportacao& progresso)
{
    return [&progresso](int feitos, int total) { return progresso.Avancar(feitos, total); };
}

const QString TituloExportacao = QStringLiteral("Exportando os Registros");

} // namespace

void TfrmForm::SpeedButton3Click()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("Selecione Primeiro uma Tabela"));
        sys::Abort();
    }
    // The menu opens below the button: its lower left corner is turned into screen coordinates.
    Popup->popup(SpeedButton3->mapToGlobal(QPoint(0, SpeedButton3->height())));
}

void TfrmForm::ExportarHtmlComo(const QString& extensao)
{
    TProgressoExportacao progresso(this, TituloExportacao);
    // The same HTML report is written whichever extension is asked for; the extension decides
    // which program opens it.
    ExportarHtml(*DS.DataSet(), TabelaAberta(), extensao, Aviso(progresso));
}

void TfrmForm::Imprimir1Click() { ExportarHtmlComo(QStringLiteral("html")); }
void TfrmForm::ExportarparaExcel1Click() { ExportarHtmlComo(QStringLiteral("xls")); }
void TfrmForm::ExportarparaWord1Click() { ExportarHtmlComo(QStringLiteral("doc")); }

void TfrmForm::ExportarparaTXT1Click()
{
    // Unlike the HTML export, this one takes a ready file name, so the name is worked out here and
    // the file is opened here afterwards.
    const QString arquivo = ArquivoRelatorio(TabelaAberta(), QStringLiteral("txt"));
    TProgressoExportacao progresso(this, TituloExportacao);
    ExportarTxt(*DS.DataSet(), arquivo, Aviso(progresso));
    AbrirRelatorio(arquivo);
}

void TfrmForm::CopiarparareadeTransferncia1Click()
{
    DS.DataSet()->CheckActive();
    // CopyGrid copies the marked records, so marking the whole grid copies the table; the user's
    // own selection is replaced.
    DBGrid1->SelectedRows().SelectAll();
    CopyGrid(DBGrid1, true);
}

void TfrmForm::ExportarparaXLSX1Click()
{
    TProgressoExportacao progresso(this, TituloExportacao);
    ExportarXlsx(*DS.DataSet(), TabelaAberta(), Aviso(progresso));
}

void TfrmForm::CopyGrid(dbctrls::DBGrid* grid, bool titulos)
{
    const dbctrls::BookmarkList& marcados = grid->SelectedRows();
    const dbctrls::DataSetModel* modelo = grid->dataModel();
    dataset::ClientDataSet* dados = modelo->dataSet();
    if (marcados.Count() == 0 || !dados)
        return;
    std::vector<const dataset::Field*> campos;
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        campos.push_back(modelo->field(coluna));
    dados->DisableControls();
    // Declared before the progress window, and so destroyed after it: the grid is switched on
    // again when that window is gone.
    const auto religar = qScopeGuard([dados] { dados->EnableControls(); });
    TProgressoExportacao progresso(this, QStringLiteral("Copiando os Registros"));
    const AreaTransferencia conteudo
        = ConteudoAreaTransferencia(campos, marcados.Positions(), titulos, Aviso(progresso));
    // Both forms are placed together, so the program that pastes can take the table or the plain
    // text.
    sys::SetClipboardTextAndHtml(conteudo.texto, conteudo.html);
}

// Search and forced deletion --------------------------------------------------

void TfrmForm::Procurar()
{
    const dataset::Field* campo = DBGrid1->SelectedField();
    if (!TemTabela() || !campo)
        return;
    const QString nome = campo->FieldName();
    QString texto;
    const bool aceito = sys::InputQuery(QStringLiteral("Localizar"),
                                        QStringLiteral("Digite Aqui sua Busca por: [ ") + nome + QStringLiteral(" ]"), texto);
    // An accepted but empty search looks for "0"; when the dialog was cancelled the text is not
    // used.
    if (texto.isEmpty())
        texto = QStringLiteral("0");
    if (!aceito)
        return;
    // Case is ignored and the start of the value is enough: "jo" finds JOAO.
    if (!DADOS->TABELA.Locate(nome, {texto.toUpper()}, dataset::CaseInsensitive | dataset::PartialKey))
        sys::ShowMessage(QStringLiteral("[ ") + nome + QStringLiteral(" ] \" ") + texto
                         + QString::fromUtf8(" \" Não Localizado"));
}

void TfrmForm::ExcluirPelaPosicao()
{
    dataset::ClientDataSet& dados = DADOS->TABELA;
    if (!TemTabela() || !dados.Active())
        return;
    // The record is identified by its position on the server. Records inserted or deleted here but
    // not yet sent would shift the positions, and another record would be hit.
    if (dados.ChangeCount() > 0 || dados.Editing()) {
        sys::ShowMessage(QString::fromUtf8("Há alterações ainda não enviadas ao servidor: grave-as ou cancele-as "
                                           "antes da exclusão forçada. Nada foi excluído."));
        sys::Abort();
    }
    // Called for the description it leaves in the state, which the question below and the stored
    // copy both use.
    DeletarExecute();
    Confirma(QStringLiteral("Deseja Excluir este Registro: "), Navegador().DescricaoRegistro);
    const int posicao = dados.RecNo();
    QStringList devolvidas;
    // The values on screen, in the same order as the names in devolvidas, so that they can be
    // compared one by one with what the server returns.
    std::vector<fb::Value> atual;
    for (const dataset::Field* campo : dados.Fields()) {  // memos and blobs too, by their content
        devolvidas << campo->FieldName();
        atual.push_back(campo->Value());
    }
    // Ordering and filter must be those the records were read with, or the position would count
    // along another sequence. That is why FiltroAplicado is used: FiltroAtual may have conditions
    // not yet run.
    const InstrucaoFiltrada instrucao =
        InstrucaoExclusaoPosicional(TabelaAberta(), Edit1->text(), Navegador().FiltroAplicado, posicao, devolvidas);
    // Prepared before the deletion, because guardar writes to it while the deletion is under way.
    DADOS->GarantirLixeira();
    const auto guardar = [&](const fb::Query& devolvida) {
        std::vector<fb::Value> valores;
        for (int i = 0; i < int(devolvida.columns().size()); ++i)
            valores.push_back(devolvida.value(i));
        try {
            // The copy is written in the transaction of the query that deletes, so both are
            // committed or undone together.
            Lixeira::Gravar(*DADOS->Query.transaction(), TabelaAberta(), DADOS->UsuarioAtual(),
                            Navegador().DescricaoRegistro, Lixeira::CamposDe(devolvida.columns(), valores));
        } catch (const sys::Exception& e) {
            // The reason is passed on with a text saying that the record was not deleted, and the
            // exception keeps the deletion from going on.
            throw sys::Exception(QString::fromUtf8("Registro não Excluído. Erro: ") + e.message());
        }
    };
    // False means that the record at this position no longer has the values shown, for instance
    // after someone else's change.
    if (!ExcluirSeForOAtual(DADOS->Query, instrucao, atual, guardar)) {
        sys::ShowMessage(OutroRegistroNaPosicao(posicao));
        sys::Abort();
    }
    // The query is run anew before the refresh, since its earlier result still contains the
    // deleted record.
    DADOS->IBTable.close();
    DADOS->IBTable.open();
    dados.Refresh();
    if (DADOS->IBTransaction1.inTransaction())
        DADOS->IBTransaction1.commit();
    Campo->setCurrentIndex(-1);
}

// Keys ----------------------------------------------------------------------

bool TfrmForm::FormKeyDown(const QKeyEvent& tecla)
{
    // True stops the key here, false lets it go on to the focused control. Escape has to be
    // stopped: QDialog would also act on it, and a user who chose to stay would be asked again.
    switch (tecla.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Insert:
        btCad->click();
        return false;
    case Qt::Key_F1:
        Procurar();
        return false;
    case Qt::Key_F4:
        ExcluirPelaPosicao();
        return false;
    default:
        return false;
    }
}

bool TfrmForm::TeclaDoControle(QObject* controle, const QKeyEvent& tecla)
{
    // Enter leads through the filter: column, operator, first value, second value, then the add
    // button, after which btEClick puts the focus back on the first value.
    if ((controle == Campo || controle == Comboopcao) && Enter(tecla)) {
        (controle == Campo ? static_cast<QWidget*>(Comboopcao) : Filtro1)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (controle != Filtro1 && controle != Filtro2)
        return false;
    switch (tecla.key()) {
    // Up and Down move the focus like Shift+Tab and Tab.
    case Qt::Key_Up: return focusNextPrevChild(false);
    case Qt::Key_Down: return focusNextPrevChild(true);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (controle == Filtro1)
            Filtro2->setFocus(Qt::OtherFocusReason);
        else
            btE->click();
        return true;
    default: return false;
    }
}

void TfrmForm::ControleSaiu(QObject* controle)
{
    // Leaving the operator by mouse or by keyboard ends in ComboopcaoExit, so the second value's
    // box fits the operator before it is used.
    if (controle == Campo)  // the column is followed by its operator, whatever took the focus
        Comboopcao->setFocus(Qt::OtherFocusReason);
    else if (controle == Comboopcao)
        ComboopcaoExit();
}
