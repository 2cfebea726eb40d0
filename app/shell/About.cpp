/*
 * Builds a fixed set of wrapped text lines over one Ok button, and closes when the button or an
 * accepted key is used.
 */
#include "shell/About.h"

#include "common/Janela.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* Linha(const QString& texto, QWidget* pai, bool titulo = false)
{
    auto* label = new QLabel(texto, pai);
    label->setWordWrap(true);
    if (titulo) {
        // Works from the label's current font, so the title stays six points larger whatever the
        // default size is.
        QFont fonte = label->font();
        fonte.setPointSize(fonte.pointSize() + 6);
        fonte.setBold(true);
        label->setFont(fonte);
    }
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString::fromUtf8("Informações de Sistema"));
    // The selector matches the class name known to Qt's meta-object system, so it must follow any
    // renaming of the class; the controls inside keep their own background. The palette below sets
    // the same grey, C0C0C0.
    setStyleSheet(QStringLiteral("TfrmAbout { background: silver; }"));
    setAutoFillBackground(true);
    QPalette cores = palette();
    cores.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(cores);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Linha(QStringLiteral("TABLARO"), this, true));
    layout->addWidget(Linha(QString::fromUtf8("Banco de dados para o seu negócio, sem escrever SQL."), this));
    layout->addWidget(Linha(QString::fromUtf8(
        "Crie tabelas, cadastre e consulte registros, exporte relatórios e faça cópias de segurança "
        "do banco de dados Firebird, no computador ou na rede."), this));
    // The version is read when the dialog is made, so it must have been set on the application
    // before.
    layout->addWidget(Linha(QString::fromUtf8("Versão %1 — software livre, sem garantia.")
                                .arg(QCoreApplication::applicationVersion()), this));

    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btOk);
    layout->addLayout(botoes);
    resize(420, 220);
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    // Keys not taken here go on to QDialog, which closes the dialog as rejected on Escape.
    if (Enter(*event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
