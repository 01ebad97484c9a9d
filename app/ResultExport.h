// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result page shown, saved to a file: the save dialog, the writing of
// the whole result through the engine thread, the message when values were
// cut, the history's line, and the report of a failure. The writing is the
// same for every format: a format brings its dialog and the sink that writes
// it, and hands them to Save.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace vostrel {

class FileSink;
class ResultPages;
class TMemo;

class ResultExport : public QObject {
    Q_OBJECT
public:
    // What writes the file a user named: made on the window's thread, its
    // temporary file beside path, and handed to the engine thread.
    using SinkMaker = std::function<std::shared_ptr<FileSink>(const std::string& path)>;
    // The error box and the history's failure line, as for a failed run.
    using FailureReport = std::function<void(std::string_view message)>;

    // owner is the dialogs' and messages' window.
    ResultExport(QWidget* owner, ResultPages& pages, TMemo& history, FailureReport reportFailure);

    // "Zapisz jako…": asks for the file and its format, then writes the
    // whole result of the page shown there.
    void SaveAs();
    // Writes the whole result of the page shown to path (as the system
    // names it) with the sink make gives; title is the caption of the
    // command's messages. The grid gets the rows fetched meanwhile, also
    // after a cancel or a failure.
    void Save(const QString& path, const QString& title, const SinkMaker& make);

private:
    QWidget* owner_;
    ResultPages& pages_;
    TMemo& history_;
    FailureReport reportFailure_;
};

} // namespace vostrel
