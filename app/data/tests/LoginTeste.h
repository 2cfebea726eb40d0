#pragma once

// How the tests answer the login window: as a user would, with keys.

#include "testsupport/Widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <optional>
#include <utility>

namespace loginteste {

// How the user ends the login dialog when it is still open.
enum class Fim { Esc, CaixaFechar };

inline void Tecla(Qt::Key tecla)
{
    QTest::keyClick(QApplication::focusWidget(), tecla);
    QTest::qWait(10);  // the queued focus moves, and those they cause
}

// The login and Enter, the password and Enter when the focus went on to it, then `fim`
// if the dialog is still open.
inline void DigitarPar(QWidget* janela, const QString& login, const QString& senha, Fim fim = Fim::Esc)
{
    auto* campoLogin = testsupport::control<QLineEdit>(janela, QStringLiteral("Login"));
    auto* campoSenha = testsupport::control<QLineEdit>(janela, QStringLiteral("Senha"));
    testsupport::typeText(campoLogin, login);
    Tecla(Qt::Key_Return);
    if (QApplication::focusWidget() == campoSenha) {
        testsupport::typeText(campoSenha, senha);
        Tecla(Qt::Key_Return);
    }
    if (!janela->isVisible())
        return;
    if (fim == Fim::Esc)
        Tecla(Qt::Key_Escape);
    else
        janela->close();
}

// Answers the next login dialog with DigitarPar.
inline void ResponderLogin(const QString& login, const QString& senha, Fim fim = Fim::Esc)
{
    testsupport::whenModal([=](QWidget* janela) { DigitarPar(janela, login, senha, fim); });
}

// While it lives, answers every modal window as it comes: a login with the pair it was
// given (closing it unanswered without one), any other window by closing it, noted by name.
class Atendente {
public:
    explicit Atendente(std::optional<std::pair<QString, QString>> par = std::nullopt) : par_(std::move(par))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Atender(); });
        timer_.start();
    }

    int logins = 0;
    QStringList outras;

private:
    void Atender()
    {
        QWidget* janela = QApplication::activeModalWidget();
        if (!janela || atendendo_)
            return;
        atendendo_ = true;
        if (janela->objectName() != QStringLiteral("frmLogin")) {
            outras << janela->objectName();
            janela->close();
        } else {
            ++logins;
            const bool pronta = QTest::qWaitForWindowActive(janela)
                && QTest::qWaitFor([janela] { return janela->isAncestorOf(QApplication::focusWidget()); }, 2000);
            if (par_ && pronta)
                DigitarPar(janela, par_->first, par_->second);
            else
                janela->close();
        }
        atendendo_ = false;
    }

    std::optional<std::pair<QString, QString>> par_;
    QTimer timer_;
    bool atendendo_ = false;
};

}  // namespace loginteste
