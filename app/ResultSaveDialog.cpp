// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultSaveDialog.h"

#include "app/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace vostrel {

namespace {

// Builds the save dialog's list of file types and turns the user's choice back into a format and
// its options. The filter text is the key that ties it together: SaveTypes pairs each text with
// its formats, the constructor offers the texts, and TypeOf finds the pair again from the text
// selected. FollowFilter uses that on each change of type to set the extension and enable the
// matching options, and Target uses it to fill the result. Ask runs the whole dialog and gives
// nothing when there is no file to write.
constexpr CsvFormat kCsvFormats[] = {CsvFormat::Comma, CsvFormat::Excel, CsvFormat::Tab};

// One file type of the dialog.
struct SaveType {
    QString filter;
    ExportFormat format;
    CsvFormat csv;
};

QList<SaveType> SaveTypes()
{
    QList<SaveType> types;
    for (const ExportFormat format : FileFormats()) {
        if (format == ExportFormat::Csv) {
            for (const CsvFormat csv : kCsvFormats)
                types.push_back({TResultSaveDialog::FilterOf(csv), format, csv});
        } else {
            // Comma only fills the field here; the CSV variant matters just for the Csv entries.
            types.push_back({TResultSaveDialog::FilterOf(format), format, CsvFormat::Comma});
        }
    }
    return types;
}

// Matches the whole text exactly, so two types must never share a filter text: the first would
// win. A text outside the list gives nothing, and the callers then fall back to comma CSV.
std::optional<SaveType> TypeOf(const QString& filter)
{
    for (const SaveType& type : SaveTypes())
        if (type.filter == filter)
            return type;
    return std::nullopt;
}

} // namespace

QString TResultSaveDialog::FilterOf(CsvFormat format)
{
    switch (format) {
    case CsvFormat::Excel:
        return QStringLiteral("CSV dla Excela – średnik, UTF-8 z BOM (*.csv)");
    case CsvFormat::Tab:
        return QStringLiteral("Tekst rozdzielany tabulatorami (*.tsv *.txt)");
    // Leaves the switch for the return below, which so answers for values outside the enum as
    // well.
    case CsvFormat::Comma:
        break;
    }
    return QStringLiteral("CSV – przecinek, UTF-8 (*.csv)");
}

QString TResultSaveDialog::FilterOf(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Csv:
        return FilterOf(CsvFormat::Comma);
    case ExportFormat::Json:
        return QStringLiteral("JSON – tablica obiektów (*.json)");
    case ExportFormat::JsonLines:
        return QStringLiteral("JSON Lines – obiekt w wierszu (*.jsonl)");
    case ExportFormat::Xlsx:
        return QStringLiteral("Skoroszyt programu Excel (*.xlsx)");
    case ExportFormat::SqlInsert:
        return QStringLiteral("Instrukcje SQL INSERT (*.sql)");
    case ExportFormat::Markdown:
        return QStringLiteral("Tabela Markdown (*.md)");
    case ExportFormat::Html:
        return QStringLiteral("Tabela HTML (*.html *.htm)");
    }
    return {};
}

TResultSaveDialog::TResultSaveDialog(QWidget* owner, const QString& table)
    : QFileDialog(owner, QStringLiteral("Zapisz jako"))
{
    setObjectName(QStringLiteral("ResultSaveDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The system's dialog cannot take the options.
    setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const SaveType& type : SaveTypes())
        filters << type.filter;
    setNameFilters(filters);

    quoteEveryField_ = new QCheckBox(QStringLiteral("Cytuj każde pole"), this);
    quoteEveryField_->setObjectName(QStringLiteral("QuoteEveryField"));
    auto* tableLabel = new QLabel(QStringLiteral("&Tabela instrukcji INSERT:"), this);
    table_ = new QLineEdit(table, this);
    table_->setObjectName(QStringLiteral("InsertTable"));
    tableLabel->setBuddy(table_);
    batch_ = new QCheckBox(QStringLiteral("Do 1000 wierszy w jednej instrukcji INSERT"), this);
    batch_->setObjectName(QStringLiteral("InsertBatch"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int columns = grid->columnCount();
        // rowCount() is asked anew for each addition because each one adds a row: a grid of 4 rows
        // gets the options in rows 4, 5 and 6.
        grid->addWidget(quoteEveryField_, grid->rowCount(), 0, 1, columns);
        auto* tableRow = new QHBoxLayout;
        tableRow->addWidget(tableLabel);
        tableRow->addWidget(table_, 1);
        grid->addLayout(tableRow, grid->rowCount(), 0, 1, columns);
        grid->addWidget(batch_, grid->rowCount(), 0, 1, columns);
    }
    connect(this, &QFileDialog::filterSelected, this, &TResultSaveDialog::FollowFilter);
    // The filter selected at the start was set before the connection, so its options and extension
    // are applied by hand.
    FollowFilter(selectedNameFilter());
}

void TResultSaveDialog::FollowFilter(const QString& filter)
{
    const std::optional<SaveType> type = TypeOf(filter);
    const ExportFormat format = type ? type->format : ExportFormat::Csv;
    setDefaultSuffix(ToQString(FormatExtension(format, type ? type->csv : CsvFormat::Comma)));
    quoteEveryField_->setEnabled(format == ExportFormat::Csv);
    table_->setEnabled(format == ExportFormat::SqlInsert);
    batch_->setEnabled(format == ExportFormat::SqlInsert);
}

ResultTarget TResultSaveDialog::Target() const
{
    ResultTarget target;
    const QStringList files = selectedFiles();
    target.path = files.isEmpty() ? QString() : files.front();
    if (const std::optional<SaveType> type = TypeOf(selectedNameFilter())) {
        target.format = type->format;
        target.options.csv.format = type->csv;
    }
    // The options are read even while disabled: a box ticked for CSV stays true in the target
    // after a switch to JSON, so format decides which of them count.
    target.options.csv.quoteEveryField = quoteEveryField_->isChecked();
    target.options.insert.table = table_->text().trimmed().toStdString();
    // Unticked means 1, a statement of its own for each row.
    target.options.insert.batchRows = batch_->isChecked() ? kMaxInsertBatch : 1;
    return target;
}

std::optional<ResultTarget> TResultSaveDialog::Ask(QWidget* owner, const QString& table)
{
    TResultSaveDialog dialog(owner, table);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ResultTarget target = dialog.Target();
    // An accepted dialog without a file counts as cancelled, so a caller that gets a target has a
    // path that is not empty.
    if (target.path.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace vostrel
