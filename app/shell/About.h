/*
 * Declares a dialog whose button and key handler both end in accept().
 */
#pragma once

#include <QDialog>

class QPushButton;

// The information dialog.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* owner);

    QPushButton* btOk;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
