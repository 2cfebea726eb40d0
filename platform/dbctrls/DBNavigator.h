#pragma once

#include "dataset/DataLink.h"

#include <QWidget>
#include <array>

class QToolButton;

namespace dataset {
class ClientDataSet;
class DataSource;
} // namespace dataset

namespace dbctrls {

enum NavigateButton : unsigned {
    nbFirst = 1u << 0,
    nbPrior = 1u << 1,
    nbNext = 1u << 2,
    nbLast = 1u << 3,
    nbInsert = 1u << 4,
    nbDelete = 1u << 5,
    nbEdit = 1u << 6,
    nbPost = 1u << 7,
    nbCancel = 1u << 8,
    nbRefresh = 1u << 9,
};
using NavigateButtons = unsigned;  // an OR of NavigateButton
constexpr NavigateButtons allNavigateButtons = (nbRefresh << 1) - 1;

// A bar of buttons that move through and edit a data source's data set. Each button
// is enabled only when its command makes sense in the data set's state; Delete asks
// for a confirmation first (unless switched off).
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit DBNavigator(QWidget* parent = nullptr);

    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const { return link_.GetDataSource(); }

    void setVisibleButtons(NavigateButtons buttons);
    NavigateButtons visibleButtons() const { return visible_; }
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }

    // Runs a button's command, as a click does, but lets its errors reach the caller.
    // A disabled or hidden button's command runs all the same (the program decides).
    void BtnClick(NavigateButton button);

    QToolButton* button(NavigateButton button) const;

private:
    static constexpr int buttonCount = 10;
    void updateButtons();
    void deleteRecord(dataset::ClientDataSet& dataSet);

    dataset::DataLink link_;
    std::array<QToolButton*, buttonCount> buttons_{};
    NavigateButtons visible_ = allNavigateButtons;
    bool confirmDelete_ = true;
};

} // namespace dbctrls
