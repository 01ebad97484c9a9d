// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultExport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "app/ResultPages.h"
#include "app/ResultSaveDialog.h"
#include "workbench/engine/Query.h"
#include "workbench/export/CsvWriter.h"
#include "workbench/texts/Texts.h"

#include <QDir>
#include <QMessageBox>

#include <optional>

namespace vostrel {

ResultExport::ResultExport(QWidget* owner, ResultPages& pages, TMemo& history, FailureReport reportFailure)
    : owner_(owner), pages_(pages), history_(history), reportFailure_(std::move(reportFailure))
{}

void ResultExport::SaveCsv()
{
    if (!pages_.Shown().query->Active())
        return;
    // The dialog gives "/" on every system; the history and the messages name the file as the system does.
    if (const std::optional<CsvTarget> target = TCsvSaveDialog::Ask(owner_)) {
        const CsvOptions options = target->options;
        Save(QDir::toNativeSeparators(target->path), QStringLiteral("Zapisz jako CSV"),
             [options](const std::string& path) { return std::make_shared<CsvWriter>(path, options); });
    }
}

void ResultExport::Save(const QString& path, const QString& title, const SinkMaker& make)
{
    const ResultPages::Page page = pages_.Shown();
    try {
        // The sink goes before a failure is reported: no temporary file is left while the box is shown.
        const ExportSummary summary = SaveResult(*page.query, make(path.toStdString()));
        page.model->TakeNewRows();
        history_.AppendLine(ExportLine(CurrentTimestamp(), path.toStdString(), summary.rows, summary.cutValues));
        if (summary.cutValues > 0) {
            // The file holds less than the data source: the user must hear it, not only the history.
            ShowMessage(owner_, QMessageBox::Information, title,
                        ToQString(CutValuesNote(summary.cutValues, page.query->BlobSizeBytes())));
        }
    } catch (const std::exception& e) {
        // The rows fetched before a cancel or a failure stay in the grid.
        page.model->TakeNewRows();
        reportFailure_(e.what());
    }
}

} // namespace vostrel
