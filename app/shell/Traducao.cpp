#include "shell/Traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool CarregarTraducaoDoQt(QCoreApplication& aplicacao)
{
    // Owned by the application: the texts are looked up for as long as it runs.
    auto* traducao = new QTranslator(&aplicacao);
    const bool carregada = traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (carregada)
        QCoreApplication::installTranslator(traducao);
    else
        delete traducao;
    return carregada;
}
