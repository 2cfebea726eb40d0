#pragma once

// What the browser's and the entry screen's tests share: the program connected to a
// fresh database with a program folder of its own, the browser open on a table, and
// reading back what the server holds through a connection of the test's own.

#include "ClientDataSet.h"
#include "Configuracao.h"
#include "DataModule.h"
#include "Database.h"
#include "Estado.h"
#include "Formats.h"
#include "Formulario.h"
#include "IniFile.h"
#include "Query.h"
#include "TestDatabase.h"
#include "Transaction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace navegadorteste {

// A value read back, as a test compares it.
inline QString Texto(const fb::Value& valor)
{
    if (fb::isNull(valor))
        return QStringLiteral("<null>");
    if (const auto* inteiro = std::get_if<std::int64_t>(&valor))
        return QString::number(*inteiro);
    if (const auto* decimal = std::get_if<fb::Decimal>(&valor))
        return sys::formats().decimal(decimal->units, decimal->digits);
    if (const auto* data = std::get_if<QDate>(&valor))
        return data->toString(Qt::ISODate);
    if (const auto* texto = std::get_if<QString>(&valor))
        return *texto;
    return QStringLiteral("<?>");
}

class Programa {
public:
    // Call from init(); fails the case with one clear message when there is no server.
    void preparar(std::optional<testsupport::TestDatabase>& db)
    {
        db_ = &db;
        pasta_ = std::make_unique<QTemporaryDir>();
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
        form_ = std::make_unique<TfrmForm>(nullptr);
        form_->show();
        if (!QTest::qWaitForWindowActive(form_.get()))
            qWarning("the browser did not become the active window");
        return *form_;
    }

    TfrmForm& form() { return *form_; }

    // Rows a query returns on the test's own connection, the columns of a row joined by "|".
    QStringList consultar(const QString& sql)
    {
        fb::Database database;
        fb::Transaction transaction(&database);
        database.setDefaultTransaction(&transaction);
        database.setDatabaseName(db().connectionString());
        database.setParams(testsupport::serverLogin().params());
        database.open();
        fb::Query query(&database, &transaction);
        query.setSql(sql);
        query.open();
        QStringList linhas;
        while (query.next()) {
            QStringList colunas;
            for (int i = 0; i < int(query.columns().size()); ++i)
                colunas << Texto(query.value(i));
            linhas << colunas.join(QLatin1Char('|'));
        }
        query.close();
        transaction.commit();
        return linhas;
    }

private:
    std::optional<testsupport::TestDatabase>* db_ = nullptr;
    std::unique_ptr<QTemporaryDir> pasta_;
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

// The values of one column over the records of TABELA, in the grid's order.
inline QStringList Coluna(const QString& campo)
{
    const dataset::Field& field = DADOS->TABELA.FieldByName(campo);
    QStringList valores;
    for (int r = 0; r < DADOS->TABELA.RecordCount(); ++r)
        valores << field.AsStringAt(r);
    return valores;
}

} // namespace navegadorteste
