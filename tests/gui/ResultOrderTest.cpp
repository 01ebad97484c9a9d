// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting a result by a column's title and finding in it, as the user does,
// on SQLite, PostgreSQL and MariaDB: numbers, decimals, dates and Polish text
// in their own order with NULL first and ties kept, a result read to its end
// first, the copy and "Zapisz jako…" in the order shown, and the find bar's
// count and "Tylko pasujące".
#include "app/Controls.h"
#include "app/GridFindBar.h"
#include "app/MainUnit.h"
#include "app/QueryGrid.h"
#include "app/SyntaxMemo.h"
#include "tests/support/CacheLimit.h"
#include "tests/support/CsvCases.h"
#include "tests/support/GuiSupport.h"
#include "workbench/engine/EngineThread.h"
#include "workbench/engine/Query.h"
#include "workbench/rows/RowOrder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLocale>
#include <QTest>

using namespace vostrel;
using namespace vostrel::test;

namespace {

constexpr int kRows = 300;
enum Column { kId, kNum, kAmount, kDay, kName };

// The names in the order a Polish reader expects them; byte order would put
// every word with a Polish letter last.
const QStringList kPolishOrder = {
    QStringLiteral("ab"), QStringLiteral("ac"), QStringLiteral("ąb"), QStringLiteral("b"),  QStringLiteral("lz"),
    QStringLiteral("łm"), QStringLiteral("m"),  QStringLiteral("sz"), QStringLiteral("śa"), QStringLiteral("ta"),
    QStringLiteral("za"), QStringLiteral("źa"), QStringLiteral("żb")};
// The name of row i is kNames[i % 13].
const QStringList kNames = {QStringLiteral("żb"), QStringLiteral("ąb"), QStringLiteral("m"),  QStringLiteral("ab"),
                            QStringLiteral("źa"), QStringLiteral("łm"), QStringLiteral("b"),  QStringLiteral("śa"),
                            QStringLiteral("lz"), QStringLiteral("za"), QStringLiteral("ac"), QStringLiteral("ta"),
                            QStringLiteral("sz")};

bool NameIsNull(int i) { return i % 70 == 0; }

// The statement that reads the rows on engine (the test data sources are
// read-only). SQLite types a column by the declaration of the first select
// of a compound one: an empty select of the typed table's columns.
QString Statement(const QString& engine)
{
    QStringList names;
    for (int k = 0; k < kNames.size(); ++k)
        names << QStringLiteral("when %1 then '%2'").arg(k).arg(kNames[k]);
    const QString name =
        QStringLiteral("case when i % 70 = 0 then null else case i % 13 %1 end end").arg(names.join(' '));
    const QString num = QStringLiteral("case when i % 60 = 0 then null else (i * 37) % 23 - 11 end");
    const QString amount = QStringLiteral("cast(((i * 53) % 400 - 200) / 4.0 as decimal(12,2))");
    const QString series =
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(kRows);
    if (engine == QLatin1String("sqlite")) {
        const QString day = QStringLiteral("date('2020-01-01', '+' || ((i * 29) % 500) || ' days')");
        return series + QStringLiteral("select c_big as id, c_int as num, c_bigdec as amount, c_date as day, "
                                       "c_varchar as name from kinds where 0 union all "
                                       "select i, %1, ((i * 53) % 400 - 200) / 4.0, "
                                       "case when i % 45 = 0 then null else %2 end, %3 from n")
                            .arg(num, day, name);
    }
    const QString day = engine == QLatin1String("postgres")
                            ? QStringLiteral("date '2020-01-01' + (i * 29) % 500")
                            : QStringLiteral("date_add(date '2020-01-01', interval (i * 29) % 500 day)");
    const QString id = engine == QLatin1String("postgres") ? QStringLiteral("i") : QStringLiteral("cast(i as signed)");
    return series + QStringLiteral("select %1 as id, %2 as num, %3 as amount, "
                                   "case when i % 45 = 0 then null else %4 end as day, %5 as name from n order by i")
                        .arg(id, num, amount, day, name);
}

struct OrderWindow : FormFixture {
    explicit OrderWindow(const QString& engine, const QString& sql = {})
    {
        form->show();
        form->activateWindow();
        active = QTest::qWaitForWindowActive(form.get());
        const DataSourceLogin source = LoginOf(engine);
        form->AliasEdt->setText(source.alias);
        form->UserEdt->setText(source.user);
        form->PassEdt->setText(source.password);
        ticks.Push({0, 1, 0, 1});
        form->SQLMmo->SetText(sql.isEmpty() ? Statement(engine) : sql);
        form->acQuery->trigger();
    }
    QString Text(int row, int column) const { return model.index(row, column).data().toString(); }
    bool IsNull(int row, int column) const { return model.index(row, column).data(TQueryModel::IsNullRole).toBool(); }
    int Id(int row) const { return Text(row, kId).toInt(); }
    void ClickTitle(int column)
    {
        QHeaderView* header = grid.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The ids of the rows as the grid shows them.
    QStringList Ids() const
    {
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << Text(row, kId);
        return ids;
    }
    bool active = false;
    TMainForm& w = *form;
    TDBGrid& grid = *form->DBGrid1;
    TQueryModel& model = *form->DataSource1;
    ModalCloser closer{form.get()};
};

// How two shown cells of column compare, by the test's own reading of them.
int Compare(const OrderWindow& f, int a, int b, int column)
{
    const bool aNull = f.IsNull(a, column);
    const bool bNull = f.IsNull(b, column);
    if (aNull || bNull)
        return int(bNull) - int(aNull) == 0 ? 0 : (aNull ? -1 : 1);
    const QString x = f.Text(a, column);
    const QString y = f.Text(b, column);
    switch (column) {
    case kNum:
    case kAmount: {
        const double p = x.toDouble();
        const double q = y.toDouble();
        return (p > q) - (p < q);
    }
    case kDay:
        return x.compare(y);
    default:
        return int(kPolishOrder.indexOf(x)) - int(kPolishOrder.indexOf(y));
    }
}

// The rows are in column's order, ties in the engine's (by id).
void ExpectSorted(const OrderWindow& f, int column, bool descending)
{
    QCOMPARE(f.model.rowCount(), kRows);
    for (int row = 1; row < kRows; ++row) {
        const int c = Compare(f, row - 1, row, column) * (descending ? -1 : 1);
        QVERIFY2(c < 0 || (c == 0 && f.Id(row - 1) < f.Id(row)),
                 qPrintable(QStringLiteral("column %1, rows %2 and %3: '%4' (id %5) before '%6' (id %7)")
                                .arg(column)
                                .arg(row - 1)
                                .arg(row)
                                .arg(f.Text(row - 1, column))
                                .arg(f.Id(row - 1))
                                .arg(f.Text(row, column))
                                .arg(f.Id(row))));
    }
}

} // namespace

class ResultOrderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!SqliteDsn().isEmpty() && !PostgresLogin().alias.isEmpty() && !MariaLogin().alias.isEmpty(),
                 "run the tests through ./test");
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }

    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        for (const char* engine : {"sqlite", "postgres", "mariadb"})
            QTest::newRow(engine) << QString::fromLatin1(engine);
    }

    void titlesSortByTheColumnsTypes_data() { engines_data(); }
    void titlesSortByTheColumnsTypes()
    {
        QFETCH(QString, engine);
        OrderWindow f(engine);
        QCOMPARE(f.closer.boxes.size(), 0u);
        // Only the first rows are fetched: a sort reads the rest first.
        QVERIFY(f.model.rowCount() < kRows);
        for (const int column : {kNum, kAmount, kDay, kName}) {
            f.ClickTitle(column);
            QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), column);
            QCOMPARE(f.grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
            ExpectSorted(f, column, false);
            QCOMPARE(f.IsNull(0, column), column != kAmount);
            f.ClickTitle(column);
            QCOMPARE(f.grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
            ExpectSorted(f, column, true);
            QCOMPARE(f.IsNull(kRows - 1, column), column != kAmount);
            // The third click: the engine's order again, and no arrow.
            f.ClickTitle(column);
            QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), -1);
            QCOMPARE(f.Id(0), 1);
            QCOMPARE(f.Id(kRows - 1), kRows);
        }
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void copyExportAndFindFollowTheRowsShown_data() { engines_data(); }
    void copyExportAndFindFollowTheRowsShown()
    {
        QFETCH(QString, engine);
        OrderWindow f(engine);
        QVERIFY(f.active);
        // Descending by name through the grid's menu, from the current cell.
        f.grid.setCurrentIndex(f.model.index(0, kName));
        f.grid.SortCurrentColumn(Qt::DescendingOrder);
        ExpectSorted(f, kName, true);
        const QStringList shown = f.Ids();

        f.grid.setFocus();
        f.grid.selectAll();
        QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);
        QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), kRows + 1);
        for (int row = 0; row < kRows; ++row)
            QCOMPARE(lines[row + 1].section('\t', 0, 0), shown[row]);

        const QString path = f.dir.filePath(QStringLiteral("sorted.csv"));
        {
            DialogFiller filler(path, CsvFormat::Comma, false);
            f.w.acSaveResult->trigger();
            QCOMPARE(filler.shown, 1);
        }
        const CsvCells cells = ReadCsvCells(path.toStdString(), CsvFormat::Comma);
        QCOMPARE(int(cells.size()), kRows + 1);
        for (int row = 0; row < kRows; ++row)
            QCOMPARE(QString::fromStdString(cells[std::size_t(row) + 1][kId]), shown[row]);

        // Find: "ŁM" without regard to case is the rows named łm.
        int named = 0;
        for (int i = 1; i <= kRows; ++i)
            named += !NameIsNull(i) && kNames[i % 13] == QStringLiteral("łm");
        TGridFindBar& bar = *f.grid.FindBar();
        // The window is active again once the save dialog has gone.
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // The window's activation after the dialog can hand the focus back
        // to where it was a moment later: Ctrl+F is the grid's once it has it.
        QTRY_VERIFY((f.grid.setFocus(), f.grid.hasFocus()));
        QTest::keyClick(&f.grid, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(bar.isVisible());
        bar.FindEdit->insert(QStringLiteral("ŁM"));
        f.grid.setCurrentIndex(f.model.index(0, kId));
        QTest::keyClick(bar.FindEdit, Qt::Key_Return);
        QCOMPARE(bar.Count->text(), QStringLiteral("1 z %1").arg(named));
        const int first = f.grid.currentIndex().row();
        QCOMPARE(f.Text(first, kName), QStringLiteral("łm"));
        QTest::keyClick(bar.FindEdit, Qt::Key_F3);
        QCOMPARE(bar.Count->text(), QStringLiteral("2 z %1").arg(named));
        QVERIFY(f.grid.currentIndex().row() > first);
        QTest::keyClick(bar.FindEdit, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(bar.Count->text(), QStringLiteral("1 z %1").arg(named));
        QCOMPARE(f.grid.currentIndex().row(), first);
        // With regard to case nothing matches.
        bar.MatchCase->setChecked(true);
        QTest::keyClick(bar.FindEdit, Qt::Key_Return);
        QCOMPARE(bar.Count->text(), QStringLiteral("Brak"));
        bar.MatchCase->setChecked(false);

        // Only the matching rows, still sorted; the copy takes them.
        bar.OnlyMatching->setChecked(true);
        QCOMPARE(f.model.rowCount(), named);
        for (int row = 0; row < named; ++row)
            QCOMPARE(f.Text(row, kName), QStringLiteral("łm"));
        QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), int(kName));
        QTest::keyClick(bar.FindEdit, Qt::Key_Return);
        QCOMPARE(bar.Count->text(), QStringLiteral("1 z %1").arg(named));
        f.grid.selectAll();
        QTest::keyClick(&f.grid, Qt::Key_C, Qt::ControlModifier);
        lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), named + 1);
        // Emptying the field shows every row again, in the order chosen.
        bar.FindEdit->clear();
        QCOMPARE(f.Ids(), shown);

        // The next run shows the engine's order, every row of it.
        bar.FindEdit->insert(QStringLiteral("łm"));
        QTest::keyClick(bar.FindEdit, Qt::Key_Return);
        QCOMPARE(f.model.rowCount(), named);
        f.ticks.Push({0, 1});
        f.w.acQuery->trigger();
        QCOMPARE(f.Id(0), 1);
        QVERIFY(!bar.OnlyMatching->isChecked());
        QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), -1);
        QCOMPARE(f.closer.boxes.size(), 0u);
    }

    void aSpilledResultSortsWithinTheCacheLimit()
    {
        // Three million rows past a limit of 16 MB: the first rows in
        // memory, the rest in the cache's file. Each number comes about three
        // times, in the order of the ids.
        constexpr int kSpilledRows = 3000000;
        constexpr std::size_t kLimit = 16u << 20;
        test::CacheLimit limit(kLimit);
        OrderWindow f(QStringLiteral("sqlite"),
                      QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                     "select c_big as id, c_int as num from kinds where 0 union all "
                                     "select i, (i * 7919) % 1000003 from n")
                          .arg(kSpilledRows));
        QCOMPARE(f.closer.boxes.size(), 0u);
        TQuery& query = f.model.Query();
        const auto cell = [&query](std::size_t row, std::size_t column) {
            return std::stoll(std::string(query.Cell(row, column).text));
        };
        for (const bool descending : {false, true}) {
            f.ClickTitle(kNum);
            QCOMPARE(f.grid.horizontalHeader()->sortIndicatorSection(), int(kNum));
            QCOMPARE(f.model.rowCount(), kSpilledRows);
            QVERIFY(query.AllFetched());
            // The rows past the limit are in the file, and beside the rows in
            // memory only the order's row numbers are kept.
            std::size_t fileBytes = 0;
            query.PassOverRows(EngineWork::Find, [&fileBytes](const RowCache& rows, const std::function<void()>&) {
                fileBytes = rows.FileBytes();
            });
            QVERIFY(fileBytes > 0);
            QVERIFY(RowCache::MemoryInUse() - kSpilledRows * sizeof(std::uint32_t) <= limit.bytes);
            const RowOrder* order = f.model.Order();
            QVERIFY(order);
            QCOMPARE(order->Size(), std::size_t(kSpilledRows));
            for (std::size_t p = 1; p < order->Size(); ++p) {
                const long long a = cell((*order)[p - 1], 1);
                const long long b = cell((*order)[p], 1);
                if (descending ? a < b : a > b || (a == b && cell((*order)[p - 1], 0) > cell((*order)[p], 0)))
                    QFAIL(qPrintable(QStringLiteral("at %1: %2 before %3").arg(p).arg(a).arg(b)));
            }
            // As the grid shows it.
            QCOMPARE(f.Text(0, kNum), descending ? QStringLiteral("1000002") : QStringLiteral("0"));
        }
        QCOMPARE(f.closer.boxes.size(), 0u);
    }
};

QTEST_MAIN(ResultOrderTest)
#include "ResultOrderTest.moc"
