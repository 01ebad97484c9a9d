// SPDX-License-Identifier: GPL-3.0-or-later
// What a Qt developer would write: QSqlQuery over Qt's ODBC driver, forward
// only, reading every row and every value as QString.
//
//   bench_qodbc DSN SQL
//
// Prints ms=... rows=... chars=... (UTF-16 units of the values read).
#include "bench/BenchSupport.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Usage("bench_qodbc DSN SQL");
    QCoreApplication app(argc, argv);
    std::size_t rows = 0, chars = 0;
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.setUserName(QString::fromStdString(bench::User()));
        db.setPassword(QString::fromStdString(bench::Password()));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const double start = bench::NowMs();
        if (!query.exec(QString::fromUtf8(argv[2]))) {
            std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            return 1;
        }
        const int columns = query.record().count();
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                chars += std::size_t(query.value(c).toString().size());
            ++rows;
        }
        ms = bench::NowMs() - start;
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    std::printf("ms=%.3f rows=%zu chars=%zu\n", ms, rows, chars);
    return 0;
}
