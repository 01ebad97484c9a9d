// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save dialog of "Zapisz jako CSV…": the file name, one of the three
// formats as the file type, and "quote every field".
#include "workbench/export/CsvFormat.h"

#include <QFileDialog>
#include <QString>

#include <optional>

class QCheckBox;

namespace vostrel {

struct CsvTarget {
    QString path;
    CsvOptions options;
};

class TCsvSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TCsvSaveDialog(QWidget* owner);

    // The file type of each format, in the dialog's order.
    static QString FilterOf(CsvFormat format);
    QCheckBox* QuoteEveryFieldBox() const { return quoteEveryField_; }
    // What the user chose, once accepted.
    CsvTarget Target() const;

    // Runs the dialog; nothing when the user cancels it.
    static std::optional<CsvTarget> Ask(QWidget* owner);

private:
    QCheckBox* quoteEveryField_;
};

} // namespace vostrel
