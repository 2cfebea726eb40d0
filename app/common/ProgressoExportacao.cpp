/*
 * Sets up the delayed progress display of a record walk, giving it the function that words the
 * done and total counts.
 */
#include "common/ProgressoExportacao.h"

#include "sys/Formats.h"

TProgressoExportacao::TProgressoExportacao(QWidget* dono, const QString& titulo, int esperaMs)
    : progresso_({dono, QStringLiteral("ProgressoExportacao"), titulo,
                  [](qint64 feitos, qint64 total) {
                      // Formats both counts with the locale from sys::formats(), since a plain
                      // arg(number) would leave out its digit grouping.
                      const QLocale& local = sys::formats().locale();
                      return QStringLiteral("Registros: %1 de %2")
                          .arg(local.toString(qlonglong(feitos)), local.toString(qlonglong(total)));
                  }},
                 esperaMs)
{
}
