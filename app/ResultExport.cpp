// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResultExport.h"

#include "app/Application.h"
#include "app/Controls.h"
#include "app/QtText.h"
#include "app/QueryGrid.h"
#include "app/ResultPages.h"
#include "app/ResultSaveDialog.h"
#include "workbench/engine/Database.h"
#include "workbench/engine/Query.h"
#include "workbench/export/ExportFormats.h"
#include "workbench/texts/Texts.h"

#include <QDir>
#include <QMessageBox>

#include <optional>

namespace vostrel {

ResultExport::ResultExport(QWidget* owner, ResultPages& pages, TMemo& history, FailureReport reportFailure)
    : owner_(owner), pages_(pages), history_(history), reportFailure_(std::move(reportFailure))
{}

void ResultExport::SaveAs()
{
    TQuery& query = *pages_.Shown().query;
    if (!query.Active())
        return;
    // The dialog gives "/" on every system; the history and the messages name the file as the system does.
    if (std::optional<ResultTarget> target = TResultSaveDialog::Ask(owner_, ToQString(ResultTable(query.Fields())))) {
        const ExportFormat format = target->format;
        ExportOptions options = target->options;
        options.insert.engine = query.Database().Dbms();
        options.insert.backslashEscapes = query.Database().Dialect().backslashEscapes;
        Save(QDir::toNativeSeparators(target->path), QStringLiteral("Zapisz jako"),
             [format, options](const std::string& path) { return MakeFileSink(format, path, options); });
    }
}

void ResultExport::Save(const QString& path, const QString& title, const SinkMaker& make)
{
    const ResultPages::Page page = pages_.Shown();
    try {
        // The sink goes before a failure is reported: no temporary file is left while the box is shown.
        const ExportSummary summary = SaveResult(
            *page.query, [make, target = path.toStdString()] { return make(target); }, page.model->Order());
        page.model->TakeNewRows();
        history_.AppendLine(ExportLine(CurrentTimestamp(), path.toStdString(), summary.rows, summary.cutValues));
        // The file holds less than the data source: the user must hear it, not only the history.
        std::string notes;
        if (summary.cutValues > 0)
            notes = CutValuesNote(summary.cutValues, page.query->BlobSizeBytes());
        if (summary.cutToCell > 0) {
            if (!notes.empty())
                notes += '\n';
            notes += CutToCellNote(summary.cutToCell, kXlsxCellChars);
        }
        if (!notes.empty())
            ShowMessage(owner_, QMessageBox::Information, title, ToQString(notes));
    } catch (const std::exception& e) {
        // The rows fetched before a cancel or a failure stay in the grid.
        page.model->TakeNewRows();
        reportFailure_(e.what());
    }
}

} // namespace vostrel
