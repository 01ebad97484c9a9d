// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultSaveDialog.h"

#include <QCheckBox>
#include <QGridLayout>

namespace vostrel {

namespace {

constexpr CsvFormat kFormats[] = {CsvFormat::Comma, CsvFormat::Excel, CsvFormat::Tab};

} // namespace

QString TCsvSaveDialog::FilterOf(CsvFormat format)
{
    switch (format) {
    case CsvFormat::Excel:
        return QStringLiteral("CSV dla Excela – średnik, UTF-8 z BOM (*.csv)");
    case CsvFormat::Tab:
        return QStringLiteral("Tekst rozdzielany tabulatorami (*.tsv *.txt)");
    case CsvFormat::Comma:
        break;
    }
    return QStringLiteral("CSV – przecinek, UTF-8 (*.csv)");
}

TCsvSaveDialog::TCsvSaveDialog(QWidget* owner) : QFileDialog(owner, QStringLiteral("Zapisz jako CSV"))
{
    setObjectName(QStringLiteral("CsvSaveDialog"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The system's dialog cannot take the check box.
    setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (CsvFormat format : kFormats)
        filters << FilterOf(format);
    setNameFilters(filters);
    setDefaultSuffix(QStringLiteral("csv"));
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        setDefaultSuffix(filter == FilterOf(CsvFormat::Tab) ? QStringLiteral("tsv") : QStringLiteral("csv"));
    });
    quoteEveryField_ = new QCheckBox(QStringLiteral("Cytuj każde pole"), this);
    quoteEveryField_->setObjectName(QStringLiteral("QuoteEveryField"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(quoteEveryField_, grid->rowCount(), 0, 1, grid->columnCount());
}

CsvTarget TCsvSaveDialog::Target() const
{
    CsvTarget target;
    const QStringList files = selectedFiles();
    target.path = files.isEmpty() ? QString() : files.front();
    for (CsvFormat format : kFormats) {
        if (selectedNameFilter() == FilterOf(format))
            target.options.format = format;
    }
    target.options.quoteEveryField = quoteEveryField_->isChecked();
    return target;
}

std::optional<CsvTarget> TCsvSaveDialog::Ask(QWidget* owner)
{
    TCsvSaveDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    CsvTarget target = dialog.Target();
    if (target.path.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace vostrel
