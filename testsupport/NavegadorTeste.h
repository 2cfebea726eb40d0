#pragma once

// What the browser's and the entry screen's tests share: the program connected to a
// fresh database with a program folder of its own, the browser open on a table, and
// reading back what the server holds through a connection of the test's own.

#include "base/Configuracao.h"
#include "base/Estado.h"
#include "browser/Formulario.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "ini/IniFile.h"
#include "sys/Formats.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace navegadorteste {

class Programa {
public:
    // Call from init(); fails the case with one clear message when there is no server.
    void preparar(std::optional<testsupport::TestDatabase>& db)
    {
        db_ = &db;
        pasta_ = std::make_unique<testsupport::ServerFolder>();  // the drops' backups go to its Backup/
        testsupport::makeProgramFolder(pasta_->path(), *db);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado() = EstadoAplicacao{pasta_->path() + QLatin1Char('/'), login.host, db->path(), login.user,
                                   login.password};
        sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
        Navegador() = EstadoNavegador{};
    }

    void encerrar()
    {
        form_.reset();
        DestruirDADOS();
    }

    testsupport::TestDatabase& db() { return **db_; }

    // Config.dat of the program folder: key=value lines of the section `tabela`.
    void configurar(const QString& tabela, const QStringList& entradas)
    {
        ini::IniFile config(Estado().ArquivoConfig());
        for (const QString& entrada : entradas) {
            const qsizetype igual = entrada.indexOf(QLatin1Char('='));
            config.WriteString(tabela, entrada.left(igual), entrada.mid(igual + 1));
        }
    }

    // The data module connected as at start, and the browser shown.
    TfrmForm& abrir()
    {
        CriarDADOS();
        return mostrar();
    }

    // The browser shown over the data module as it is, as the main window opens it
    // after another window.
    TfrmForm& mostrar()
    {
        form_ = std::make_unique<TfrmForm>(nullptr);
        form_->show();
        if (!QTest::qWaitForWindowActive(form_.get()))
            qWarning("the browser did not become the active window");
        return *form_;
    }

    TfrmForm& form() { return *form_; }

    // Rows a query returns on the test's own connection, the columns of a row joined by "|".
    QStringList consultar(const QString& sql) { return db().rows(sql); }

private:
    std::optional<testsupport::TestDatabase>* db_ = nullptr;
    std::unique_ptr<testsupport::ServerFolder> pasta_;
    std::unique_ptr<TfrmForm> form_;
};

// Chooses `item` of a drop-down list as the user does: a click opens it, Enter on the
// item closes it.
inline void escolher(QComboBox* lista, const QString& item)
{
    const int indice = lista->findText(item);
    QVERIFY2(indice >= 0, qPrintable(QStringLiteral("no item %1 in %2").arg(item, lista->objectName())));
    QTest::mouseClick(lista, Qt::LeftButton);
    QAbstractItemView* vista = lista->view();
    QTRY_VERIFY(vista->isVisible());
    vista->setCurrentIndex(lista->model()->index(indice, 0));
    QTest::keyClick(vista, Qt::Key_Return);
    QTRY_VERIFY(!vista->isVisible());
    // Without a window manager nothing gives the window back its activation.
    lista->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(lista->window()));
    QCoreApplication::processEvents();  // what the list does once it closed
}

// The values of one column over the records of TABELA, in the grid's order (null as "<null>").
inline QStringList Coluna(const QString& campo)
{
    return testsupport::column(DADOS->TABELA, campo);
}

} // namespace navegadorteste
