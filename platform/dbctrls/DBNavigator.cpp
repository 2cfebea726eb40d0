/*
 * Builds a row of ten tool buttons and turns each click into a command on the linked data set. The
 * constructor creates the buttons from one table and hooks the data link's three notifications to
 * updateButtons, which works out afresh what each button may do. Clicks and direct calls both go
 * through BtnClick, which picks the data set's method and does not look at whether the button is
 * enabled.
 */
#include "dbctrls/DBNavigator.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "sys/Dialogs.h"
#include "sys/Guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <bit>

namespace dbctrls {

namespace {

struct ButtonLook {
    NavigateButton button;
    const char* name;
    const char* glyph;
    const char* hint;
};

// The table's order is the order of the buttons on the bar, left to right. Each command needs
// exactly one entry here, because updateButtons uses all ten buttons without a null check.
constexpr ButtonLook looks[] = {
    {nbFirst, "nbFirst", "|\u25C0", "Primeiro registro"},
    {nbPrior, "nbPrior", "\u25C0", "Registro anterior"},
    {nbNext, "nbNext", "\u25B6", "Próximo registro"},
    {nbLast, "nbLast", "\u25B6|", "Último registro"},
    {nbInsert, "nbInsert", "+", "Inserir registro"},
    {nbDelete, "nbDelete", "\u2212", "Excluir registro"},
    {nbEdit, "nbEdit", "\u25B2", "Editar registro"},
    {nbPost, "nbPost", "\u2714", "Gravar alterações"},
    {nbCancel, "nbCancel", "\u2716", "Cancelar alterações"},
    {nbRefresh, "nbRefresh", "\u21BB", "Atualizar dados"},
};

// Turns a flag into its slot in buttons_ by its bit number: nbDelete is 1 << 5, so it gives 5. The
// value must have exactly one bit set; zero would give 32, far outside the ten slots.
int indexOf(NavigateButton button)
{
    return std::countr_zero(unsigned(button));
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonLook& look : looks) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(look.name));
        b->setText(QString::fromUtf8(look.glyph));
        b->setToolTip(QString::fromUtf8(look.hint));
        b->setFocusPolicy(Qt::NoFocus);  // a click leaves the focus (and its typed value) in the editor
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The flag is captured by value, so each button keeps its own command after the loop ends.
        connect(b, &QToolButton::clicked, this, [this, button = look.button] { sys::Guard([&] { BtnClick(button); }); });
        layout->addWidget(b);
        buttons_[std::size_t(indexOf(look.button))] = b;
    }
    // Hooked up only after the loop, since updateButtons needs every slot of buttons_ filled. The
    // call below sets the first state, before a data source is given.
    link_.OnActiveChanged = [this] { updateButtons(); };
    link_.OnStateChanged = [this] { updateButtons(); };
    link_.OnDataChanged = [this](dataset::Field*) { updateButtons(); };
    updateButtons();
}

void DBNavigator::setDataSource(dataset::DataSource* source)
{
    link_.SetDataSource(source);
}

void DBNavigator::setVisibleButtons(NavigateButtons buttons)
{
    // Bits that belong to no button are dropped, so visibleButtons() reports only real ones. With
    // nbFirst | nbLast (1 | 8 = 9) those two show and the other eight are hidden.
    visible_ = buttons & allNavigateButtons;
    for (const ButtonLook& look : looks)
        button(look.button)->setVisible(visible_ & look.button);
}

QToolButton* DBNavigator::button(NavigateButton button) const
{
    return buttons_[std::size_t(indexOf(button))];
}

void DBNavigator::BtnClick(NavigateButton button)
{
    dataset::ClientDataSet* dataSet = link_.DataSet();
    if (!dataSet)
        return;
    switch (button) {
    case nbFirst: dataSet->First(); break;
    case nbPrior: dataSet->Prior(); break;
    case nbNext: dataSet->Next(); break;
    case nbLast: dataSet->Last(); break;
    case nbInsert: dataSet->Insert(); break;
    case nbDelete: deleteRecord(*dataSet); break;
    case nbEdit: dataSet->Edit(); break;
    case nbPost: dataSet->Post(); break;
    case nbCancel:
        // Nothing being edited: the cancel undoes the record's change not yet stored.
        if (dataSet->Editing())
            dataSet->Cancel();
        else
            dataSet->RevertRecord();
        break;
    case nbRefresh:
        // On a record whose change the server refused (another user changed the row, say),
        // the record is read again as the server holds it: the refused values go.
        if (!dataSet->RecordRefusal().isEmpty())
            dataSet->RevertRecord();
        else
            dataSet->Refresh();
        break;
    }
}

void DBNavigator::deleteRecord(dataset::ClientDataSet& dataSet)
{
    // With the confirmation switched off the dialog is skipped altogether; otherwise any answer
    // but OK leaves the record alone.
    if (confirmDelete_
        && sys::MessageDlg(QApplication::applicationDisplayName(), QStringLiteral("Delete record?"),
                           sys::DialogIcon::Question, sys::ButtonOk | sys::ButtonCancel, sys::ButtonOk)
            != sys::ButtonOk)
        return;
    dataSet.Delete();
}

// What each button may do now, as the data set's state and position allow.
void DBNavigator::updateButtons()
{
    const dataset::ClientDataSet* dataSet = link_.DataSet();
    // Every later test starts from active, which is false for a null data set, so none of them
    // reaches through a null pointer.
    const bool active = dataSet && dataSet->Active();
    const bool editing = active && dataSet->Editing();
    // RecNo counts from 1: on record 1 of 5 First and Prior are off while Next and Last are on.
    const bool canGoBack = active && dataSet->RecNo() > 1;
    const bool canGoOn = active && dataSet->RecNo() < dataSet->RecordCount();
    button(nbFirst)->setEnabled(canGoBack);
    button(nbPrior)->setEnabled(canGoBack);
    button(nbNext)->setEnabled(canGoOn);
    button(nbLast)->setEnabled(canGoOn);
    button(nbInsert)->setEnabled(active);
    button(nbDelete)->setEnabled(active && !dataSet->IsEmpty());
    button(nbEdit)->setEnabled(active && !editing);
    button(nbPost)->setEnabled(editing);
    // Also enabled outside editing, for the case where BtnClick reverts a change not yet sent.
    // UnsentAt counts rows from 0, so record 3 is asked for as row 2.
    button(nbCancel)->setEnabled(editing || (active && dataSet->UnsentAt(dataSet->RecNo() - 1)));
    button(nbRefresh)->setEnabled(active && !editing);
}

} // namespace dbctrls
