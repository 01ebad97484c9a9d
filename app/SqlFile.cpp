// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SqlFile.h"

#include "app/Application.h"
#include "app/MainUnit.h"
#include "app/QtText.h"
#include "app/SyntaxMemo.h"
#include "systools/TextFile.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace vostrel {

namespace {

// Ties the editor's text to one file on disk. The state is path_ together with the editor's own
// modified flag: Load and SaveAs set the path and clear the flag once their file work has
// succeeded, and ShowTitle turns both into the window's title. Opening, from the dialog or a drop,
// first goes through MayLeave, which may itself save and so can stop the opening. Drops and the
// context menu arrive through eventFilter.
const QString kSqlFilter = QStringLiteral("Pliki SQL (*.sql);;Wszystkie pliki (*)");

// The one local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data)
{
    // Several files at once, or a URL that is not local, count as no file.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

QString AskPath(QWidget* owner, const QString& name, const QString& title, QFileDialog::AcceptMode mode,
                const QString& start)
{
    QFileDialog dialog(owner, title, start, kSqlFilter);
    dialog.setObjectName(name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without an extension gets one: "raport" comes back as "raport.sql".
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(QStringLiteral("sql"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

void TMainForm::acOpenExecute() { File->AskAndOpen(); }
void TMainForm::acSaveExecute() { File->Save(); }
void TMainForm::acSaveAsExecute() { File->AskAndSaveAs(); }

SqlFile::SqlFile(TMainForm& form) : QObject(&form), form_(form)
{
    TSqlEditor* editor = form_.SQLMmo->Editor();
    // The signal comes when the flag flips either way, so undoing back to the saved text also
    // takes the mark off.
    connect(editor, &QsciScintilla::modificationChanged, this, [this] { ShowTitle(); });
    // Drops and the context menu reach the editor's viewport.
    editor->viewport()->installEventFilter(this);
    editor->installEventFilter(this);
    editor->setAcceptDrops(true);
    ShowTitle();
}

bool SqlFile::Modified() const { return form_.SQLMmo->Editor()->isModified(); }

void SqlFile::ShowTitle()
{
    // Text without a file never shows the mark, even when Modified() is true.
    if (path_.isEmpty()) {
        form_.setWindowTitle(QStringLiteral("Vostrel"));
        form_.setWindowModified(false);
        return;
    }
    // Qt puts the mark where "[*]" stands while the window is modified.
    form_.setWindowTitle(QFileInfo(path_).fileName() + QStringLiteral("[*] – Vostrel"));
    // Set after the title, since Qt warns about a modified window whose title has no "[*]".
    form_.setWindowModified(Modified());
}

void SqlFile::AskAndOpen()
{
    // Asked before the dialog, so "Anuluj" here means no file is chosen at all.
    if (!MayLeave(true))
        return;
    const QString path = AskPath(&form_, QStringLiteral("SqlOpenDialog"), QStringLiteral("Otwórz plik SQL"),
                                 QFileDialog::AcceptOpen, QFileInfo(path_).absolutePath());
    if (!path.isEmpty())
        Load(path);
}

bool SqlFile::Open(const QString& path) { return MayLeave(true) && Load(path); }

bool SqlFile::Load(const QString& path)
{
    TextFile file;
    try {
        // Read in full before the editor is touched: a throw leaves text, path and flag as they
        // were.
        file = ReadTextFile(path.toStdString());
    } catch (const std::exception& e) {
        ShowErrorMessage(&form_, QStringLiteral("Error"), ToQString(e.what()));
        return false;
    }
    TSqlEditor* editor = form_.SQLMmo->Editor();
    editor->setText(ToQString(file.text));
    // New lines take the file's line breaks; a file without any keeps the editor's.
    if (file.lineBreak == "\r\n")
        editor->setEolMode(QsciScintilla::EolWindows);
    else if (file.lineBreak == "\n")
        editor->setEolMode(QsciScintilla::EolUnix);
    else if (file.lineBreak == "\r")
        editor->setEolMode(QsciScintilla::EolMac);
    // Undo must not reach back past the load into the previous text.
    editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor->setCursorPosition(0, 0);
    path_ = path;
    byteOrderMark_ = file.byteOrderMark;
    // setText counts as an edit, so the flag is cleared after it.
    editor->setModified(false);
    ShowTitle();
    return true;
}

bool SqlFile::Save() { return path_.isEmpty() ? AskAndSaveAs() : SaveAs(path_); }

bool SqlFile::AskAndSaveAs()
{
    const QString path = AskPath(&form_, QStringLiteral("SqlSaveDialog"), QStringLiteral("Zapisz plik SQL"),
                                 QFileDialog::AcceptSave, path_);
    return !path.isEmpty() && SaveAs(path);
}

bool SqlFile::SaveAs(const QString& path)
{
    TSqlEditor* editor = form_.SQLMmo->Editor();
    try {
        WriteTextFile(path.toStdString(), editor->text().toStdString(), path == path_ && byteOrderMark_);
    } catch (const std::exception& e) {
        ShowErrorMessage(&form_, QStringLiteral("Error"), ToQString(e.what()));
        return false;
    }
    // Reached only when the write did not throw; after a failure the text still counts as unsaved.
    path_ = path;
    editor->setModified(false);
    ShowTitle();
    return true;
}

bool SqlFile::MayLeave(bool untitledToo)
{
    // With a file, any change is asked about, even when the text is now empty. Without one, typed
    // text "select 1" is asked about only if untitledToo is true, and an emptied editor never is.
    if (!Modified() || (path_.isEmpty() && (!untitledToo || form_.SQLMmo->Editor()->text().isEmpty())))
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vostrel"),
                    path_.isEmpty() ? QStringLiteral("Zapisać zmiany w tekście SQL?")
                                    : QStringLiteral("Zapisać zmiany w pliku %1?").arg(QFileInfo(path_).fileName()),
                    QMessageBox::NoButton, &form_);
    box.setObjectName(QStringLiteral("SaveQuestion"));
    QPushButton* save = box.addButton(QStringLiteral("Zapisz"), QMessageBox::AcceptRole);
    QPushButton* drop = box.addButton(QStringLiteral("Nie zapisuj"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Anuluj"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // The flag stays set here; a Load that follows clears it.
    if (box.clickedButton() == drop)
        return true;
    // A failed write or a cancelled save dialog gives false, so the caller stops and the text is
    // kept.
    if (box.clickedButton() == save)
        return Save();
    return false;
}

bool SqlFile::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // False passes the event on: dragged text stays the editor's own business.
        if (DroppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Taken out now, because the drag's data may be gone when the queued call runs.
        const QString path = DroppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        // Opened once the drag has ended: the question and the boxes are modal.
        QMetaObject::invokeMethod(
            this, [this, path] { RunGuarded([this, path] { Open(path); }); }, Qt::QueuedConnection);
        return true;
    }
    case QEvent::ContextMenu: {
        // The editor's own menu, and the script command after it.
        auto* request = static_cast<QContextMenuEvent*>(event);
        // The caller owns this menu; exec blocks until it closes, so it lives long enough.
        std::unique_ptr<QMenu> menu(form_.SQLMmo->Editor()->createStandardContextMenu());
        if (!menu)
            return false;
        menu->setObjectName(QStringLiteral("EditorMenu"));
        menu->addSeparator();
        // QMenu does not own an added action, so acScript outlives the menu.
        menu->addAction(form_.acScript);
        menu->exec(request->globalPos());
        return true;
    }
    default:
        return false;
    }
}

} // namespace vostrel
