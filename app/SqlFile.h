// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's SQL kept in a file: Ctrl+O, Ctrl+S, Ctrl+Shift+S and a file
// dropped on the editor; the window's title with the file's name and a mark
// while there are unsaved changes; the question before those changes would
// be lost. Reading and writing are the core's (systools/TextFile.h).
#include <QObject>
#include <QString>

namespace vostrel {

class TMainForm;

class SqlFile : public QObject {
    Q_OBJECT
public:
    explicit SqlFile(TMainForm& form);

    // The file the editor's text comes from; empty when none.
    const QString& Path() const { return path_; }

    // Asks for a file (after the question about unsaved changes) and opens it.
    void AskAndOpen();
    // Opens path into the editor once unsaved changes are saved or dropped.
    // A file that cannot be read, or is not UTF-8, changes nothing in the
    // editor: the error box says why. true when the file was opened.
    bool Open(const QString& path);
    // Saves to the file, asking for a name when there is none; true when saved.
    bool Save();
    // Asks for a name and saves there; true when saved.
    bool AskAndSaveAs();
    // Saves the text to path, which becomes the file; the error box tells a
    // failure (the old file stays as it was). true when saved.
    bool SaveAs(const QString& path);
    // Unsaved changes are saved ("Zapisz"), dropped ("Nie zapisuj") or kept
    // in the editor ("Anuluj", false: the caller does not go on). Asked only
    // for a file's changes, and also for a text without a file when
    // untitledToo (opening a file over typed text).
    bool MayLeave(bool untitledToo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads path into the editor; unsaved changes have been dealt with.
    bool Load(const QString& path);
    void ShowTitle();
    bool Modified() const;

    TMainForm& form_;
    QString path_;
    bool byteOrderMark_ = false;
};

} // namespace vostrel
