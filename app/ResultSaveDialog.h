// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save dialog of "Zapisz jako…": the file name and, as its file type,
// one of the formats the export folder writes (the three CSV formats among
// them); the chosen type sets the file's extension. Beneath, the options of
// the formats that have them, each enabled while its format is chosen: "quote
// every field" for CSV, the table's name and the batches for INSERT.
#include "workbench/export/ExportFormats.h"

#include <QFileDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace vostrel {

struct ResultTarget {
    QString path;
    ExportFormat format = ExportFormat::Csv;
    // The CSV and INSERT options as chosen; the engine is the caller's to set.
    ExportOptions options;
};

class TResultSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    // table: the name the INSERT statements are offered to go to.
    TResultSaveDialog(QWidget* owner, const QString& table);

    // The file type of each CSV format, and of each other format, in the dialog's order.
    static QString FilterOf(CsvFormat format);
    static QString FilterOf(ExportFormat format);
    QCheckBox* QuoteEveryFieldBox() const { return quoteEveryField_; }
    QLineEdit* TableEdit() const { return table_; }
    QCheckBox* BatchBox() const { return batch_; }
    // What the user chose, once accepted.
    ResultTarget Target() const;

    // Runs the dialog; nothing when the user cancels it.
    static std::optional<ResultTarget> Ask(QWidget* owner, const QString& table);

private:
    // The options of the format of filter enabled, the others not, and its extension set.
    void FollowFilter(const QString& filter);

    QCheckBox* quoteEveryField_;
    QLineEdit* table_;
    QCheckBox* batch_;
};

} // namespace vostrel
